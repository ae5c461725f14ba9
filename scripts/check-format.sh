#!/usr/bin/env bash
# Checks that every C++ source of the project is formatted as .clang-format says, with clang-format
# 14 (Debian 12's; other versions format some constructs differently). Lists the files that differ
# and exits 1 when any does. Fix them with: clang-format-14 -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
expected=14
format=${CLANG_FORMAT:-}
if [ -z "$format" ]; then
    for candidate in clang-format-$expected clang-format; do
        command -v "$candidate" >/dev/null && format=$candidate && break
    done
fi
[ -n "$format" ] || { echo "check-format: clang-format $expected is needed (apt-get install clang-format-$expected)" >&2; exit 2; }
version=$("$format" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$version" != "$expected" ]; then
    echo "check-format: $format is version $version; this check expects clang-format $expected" >&2
    exit 2
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
"$format" --dry-run --Werror "${files[@]}"
echo "check-format: ${#files[@]} files formatted as .clang-format says" >&2
