#!/usr/bin/env bash
# Runs clang-tidy 14 with the project's .clang-tidy on the C++ sources changed since a base, and
# fails on any finding. Usage: scripts/tidy.sh [BASE]
#   BASE      a commit to compare with (default: the merge base with origin/main, else with main;
#             on the base itself, the last commit's changes)
#   --all     every source of the build instead
# A changed header is checked through a source that includes it (its own .cpp when it has one).
# The build folder (TILEWISE_BUILD_DIR, default build) must be configured: its
# compile_commands.json gives each source's flags. TILEWISE_JOBS sets the parallel runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TILEWISE_BUILD_DIR:-build}
jobs=${TILEWISE_JOBS:-$(nproc 2>/dev/null || echo 2)}
expected=14
tidy=${CLANG_TIDY:-clang-tidy-$expected}
command -v "$tidy" >/dev/null || { echo "tidy: $tidy is needed (apt-get install clang-tidy-$expected)" >&2; exit 2; }
database=$build/compile_commands.json
[ -f "$database" ] || { echo "tidy: $database is missing; configure the build first" >&2; exit 2; }

# The sources of the repository the database compiles (not the build's own), relative to it.
mapfile -t compiled < <(python3 - "$database" "$PWD" "$(cd "$build" && pwd)" <<'EOF'
import json, os, sys
database, root, build = sys.argv[1:4]
for entry in json.load(open(database)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root + os.sep) and not path.startswith(build + os.sep):
        print(os.path.relpath(path, root))
EOF
)
declare -A in_database=()
for file in "${compiled[@]}"; do in_database[$file]=1; done

if [ "${1:-}" = "--all" ]; then
    targets=("${compiled[@]}")
    what="every source"
else
    base=${1:-}
    if [ -z "$base" ]; then
        for candidate in origin/main main; do
            if git rev-parse --verify -q "$candidate" >/dev/null; then
                base=$(git merge-base HEAD "$candidate")
                break
            fi
        done
        [ -n "$base" ] || { echo "tidy: no origin/main or main to compare with; name a base" >&2; exit 2; }
        if [ "$(git rev-parse HEAD)" = "$(git rev-parse "$base")" ]; then
            base=HEAD~1
        fi
    fi
    git rev-parse --verify -q "$base^{commit}" >/dev/null || { echo "tidy: $base is not a commit" >&2; exit 2; }
    # Committed since the base, changed in the working tree, and new files not yet added.
    mapfile -t changed < <({
        git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'
        git ls-files --others --exclude-standard -- '*.cpp' '*.h'
    } | sort -u)
    declare -A chosen=()
    for file in "${changed[@]}"; do
        [ -f "$file" ] || continue
        case $file in
        *.cpp) [ -n "${in_database[$file]:-}" ] && chosen[$file]=1 ;;
        *.h)
            own=${file%.h}.cpp
            if [ -n "${in_database[$own]:-}" ]; then
                chosen[$own]=1
                continue
            fi
            # Else the first compiled source that includes it by its path from the root.
            source=""
            while read -r candidate; do
                [ -n "${in_database[$candidate]:-}" ] && source=$candidate && break
            done < <(grep -rlF --include='*.cpp' "\"$file\"" engine game app tests bench 2>/dev/null | sort)
            if [ -n "$source" ]; then
                chosen[$source]=1
            else
                echo "tidy: no compiled source includes $file; it is not checked" >&2
            fi
            ;;
        esac
    done
    targets=("${!chosen[@]}")
    what="the sources changed since $(git rev-parse --short "$base")"
fi

if [ ${#targets[@]} -eq 0 ]; then
    echo "tidy: no C++ source to check among $what" >&2
    exit 0
fi
echo "tidy: checking ${#targets[@]} files, $what" >&2
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
# One log per source, shown whole, so parallel runs do not mix their lines.
printf '%s\n' "${targets[@]}" | sort | xargs -P "$jobs" -I{} sh -c \
    'out="$1/$(echo "$2" | tr / _).log"; "$3" -p "$4" --quiet "$2" >"$out" 2>&1 || echo "$2" >>"$1/failed"' \
    sh "$log" {} "$tidy" "$build"
if [ -f "$log/failed" ]; then
    while read -r file; do
        echo "== $file" >&2
        grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log/$(echo "$file" | tr / _).log" >&2 || true
    done < <(sort "$log/failed")
    echo "tidy: findings in $(wc -l <"$log/failed") of ${#targets[@]} files (above)" >&2
    exit 1
fi
echo "tidy: ${#targets[@]} files pass .clang-tidy" >&2
