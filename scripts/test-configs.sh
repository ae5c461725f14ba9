#!/usr/bin/env bash
# Builds the game in the configurations the test command does not from a clean folder and runs the
# tests of each (Release with g++ and with clang; scripts/test.sh covers RelWithDebInfo and Debug,
# the latter with the sanitizers; MinSizeRel and a plain Debug build are made when asked for: one
# more optimisation level of the same compiler costs a fifth of CI's time for little news), then
# checks what a packager and a player get:
#   - cmake --install into a temporary prefix with a space in its name (and with DESTDIR); the menu
#     entry and the metadata validate and the menu entry starts the installed game; the prefix is
#     moved and the installed game runs headless from /, with its own data;
#   - a store written by one build is read by another build of the same source in another folder;
#   - the Release tests again at other moments of the calendar (scripts/test-calendar.sh);
#   - the Debian package: the Release build, tested with the hardening flags, is configured again
#     for it (prefix /usr, the games layout), cpack -G DEB makes the package, lintian finds no error
#     and no warning in it, and the package is unpacked with dpkg -x and its game runs headless
#     from there.
# TILEWISE_CONFIGS picks configurations (default "Release clang-Release"; "MinSizeRel" and "Debug"
# too); the install and package checks use "Release". Build folders: ${TILEWISE_CONFIGS_DIR:-build-configs}/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh configs
source_dir=$PWD
root=${TILEWISE_CONFIGS_DIR:-build-configs}
mkdir -p "$root"
root=$(cd "$root" && pwd)
jobs=${TILEWISE_JOBS:-$(nproc 2>/dev/null || echo 2)}
configs=${TILEWISE_CONFIGS:-Release clang-Release}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

step() { printf '\n== %s\n' "$*" >&2; }
fail() { echo "test-configs: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The game writes its log and default data under a home of its own, never the caller's.
export XDG_STATE_HOME=$scratch/state XDG_DATA_HOME=$scratch/data

for config in $configs; do
    case $config in
    clang-*) type=${config#clang-}; cc=clang; cxx=clang++ ;;
    *) type=$config; cc=gcc; cxx=g++ ;;
    esac
    build=$root/$config
    # The Release build is the package's too (below): built and tested with its hardening flags.
    extra=()
    [ "$config" = Release ] && extra=(-DTILEWISE_HARDENING=ON)
    step "$config: build ($cxx, $type${extra:+, hardened}) and test"
    rm -rf "$build"
    CC=$cc CXX=$cxx cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
        -DTILEWISE_WERROR=ON -DTILEWISE_TESTS=ON -DTILEWISE_BENCH=OFF "${extra[@]}" >/dev/null
    cmake --build "$build" -j "$jobs"
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
done

release=$root/Release
[ -x "$release/app/tilewise" ] || fail "the install and package checks need the Release configuration"

step "Release: the tests again on other days and hours (faketime)"
./scripts/test-calendar.sh "$release"

# The program of a desktop entry's Exec line (a path alone, maybe quoted, as ours is).
exec_program() {
    sed -n 's/^Exec=//p' "$1" | sed -e 's/^"\(.*\)"$/\1/' -e 's/\\\\/\\/g' -e 's/\\\(.\)/\1/g' -e 's/%%/%/g'
}

step "install into a temporary prefix, validate, move it and run from /"
prefix="$scratch/install prefix"
cmake --install "$release" --prefix "$prefix" >/dev/null
desktop=$prefix/share/applications/io.github.tilewise.Tilewise.desktop
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.tilewise.Tilewise.metainfo.xml"
for size in 16 22 24 32 48 64 128 256 512; do
    [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/io.github.tilewise.Tilewise.png" ] || fail "no ${size}px icon"
done
program=$(exec_program "$desktop")
[ "$program" = "$prefix/bin/tilewise" ] || fail "the menu entry starts \"$program\", not the installed game"
log=$(cd / && "$program" --headless --frames 10 2>&1) || fail "the menu entry's command does not run: $log"
man=$(zcat "$prefix/share/man/man6/tilewise.6.gz")
grep -qF "$prefix/share/tilewise/" <<<"$man" || fail "the man page does not name the installed data files"
# Every option of --help is in the manual page.
for option in $("$prefix/bin/tilewise" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "${option//-/\\\\-}" <<<"$man" || fail "man page misses $option"
done
# So is every sub-command, and in its ENVIRONMENT every variable the game's sources read.
for command in $("$prefix/bin/tilewise" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF { print $1 }'); do
    grep -qE "^\.B tilewise $command( |$)" <<<"$man" || fail "man page misses the command $command"
done
environment=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' <<<"$man")
for variable in $(grep -rhoE '(getenv|IsSet)\("[A-Z_]+"|"TILEWISE_[A-Z_]+"' app engine game | grep -oE '[A-Z][A-Z_]+' |
    sort -u); do
    grep -qx "\.B $variable" <<<"$environment" || fail "man page's ENVIRONMENT misses $variable"
done
moved=$scratch/moved-prefix
mv "$prefix" "$moved"
log=$(cd / && "$moved/bin/tilewise" --headless --frames 10 2>&1) || fail "the moved install does not run: $log"
grep -q "data files from $moved/share/tilewise" <<<"$log" || fail "the moved install did not use its own data: $log"
# --assets still wins over the installed data.
mkdir "$scratch/broken-assets"
cp "$moved/share/tilewise/"*.json "$scratch/broken-assets/"
echo '{' >"$scratch/broken-assets/board.json"
code=0
(cd / && "$moved/bin/tilewise" --headless --frames 1 --assets "$scratch/broken-assets" >/dev/null 2>&1) || code=$?
[ "$code" = 2 ] || fail "--assets with a broken board.json should stop with exit 2, got $code"
DESTDIR=$scratch/destdir cmake --install "$release" --prefix /opt/tilewise >/dev/null
for file in bin/tilewise share/tilewise/board.json share/applications/io.github.tilewise.Tilewise.desktop \
    share/man/man6/tilewise.6.gz; do
    [ -f "$scratch/destdir/opt/tilewise/$file" ] || fail "DESTDIR was not honoured for $file"
done
[ "$(exec_program "$scratch/destdir/opt/tilewise/share/applications/io.github.tilewise.Tilewise.desktop")" = \
    /opt/tilewise/bin/tilewise ] || fail "with DESTDIR the menu entry does not name /opt/tilewise/bin/tilewise"
# A Debian package comes only from a build made for it.
if (cd "$release" && cpack -G DEB -B "$scratch/refused" >/dev/null 2>&1); then
    fail "cpack made a Debian package from a build configured for /usr/local"
fi

other=""
for config in $configs; do
    [ "$config" != Release ] && [ -x "$root/$config/app/tilewise" ] && other=$root/$config && break
done
if [ -n "$other" ]; then
    step "a store written by the Release build is read by $(basename "$other")"
    store=$scratch/shared-store
    "$release/app/tilewise" --headless --frames 10 --data-dir "$store" >/dev/null 2>&1
    "$release/app/tilewise" prefs set --secure HighScore 4321 --data-dir "$store"
    got=$("$other/app/tilewise" prefs get --secure HighScore --data-dir "$store")
    [ "$got" = "$(printf 'text\t"4321"')" ] || fail "another build read \"$got\" from the shared store"
    listing=$("$other/app/tilewise" prefs list --data-dir "$store" 2>&1)
    if grep -q "can't be read" <<<"$listing"; then fail "another build cannot read the store: $listing"; fi
fi

step "Debian package: the hardened Release build made for it, lintian, and the unpacked game"
# Configured again for /usr and the games layout: only the binary's data path changes, so only
# the program itself is built again; everything else passed the tests above with these flags.
deb_build=$release
cmake -S "$source_dir" -B "$deb_build" -DCMAKE_INSTALL_PREFIX=/usr -DTILEWISE_GAMES_LAYOUT=ON >/dev/null
cmake --build "$deb_build" -j "$jobs"
packages=$scratch/packages
(cd "$deb_build" && cpack -G DEB -B "$packages" >/dev/null)
deb=$(ls "$packages"/tilewise_*.deb)
dpkg-deb -I "$deb" | grep -E '^ (Package|Version|Architecture|Section|Depends|Recommends):' >&2
dpkg-deb -f "$deb" Recommends | grep -qw libnotify-bin || fail "the package does not recommend libnotify-bin"
# Any error or warning fails; the informational tags are shown as well.
lintian --fail-on error,warning --tag-display-limit 0 --display-info "$deb" >&2 || fail "lintian: errors or warnings above"
unpacked=$scratch/unpacked
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/io.github.tilewise.Tilewise.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/io.github.tilewise.Tilewise.metainfo.xml"
program=$(exec_program "$unpacked/usr/share/applications/io.github.tilewise.Tilewise.desktop")
[ "$program" = /usr/games/tilewise ] || fail "the menu entry starts \"$program\", not /usr/games/tilewise"
[ -x "$unpacked$program" ] || fail "the menu entry's command \"$program\" is not in the package"
log=$(cd / && "$unpacked$program" --headless --frames 10 2>&1) || fail "the unpacked game does not run: $log"
grep -q "data files from $unpacked/usr/share/games/tilewise" <<<"$log" || fail "the unpacked game did not use its data: $log"
zcat "$unpacked/usr/share/man/man6/tilewise.6.gz" | grep -qF /usr/share/games/tilewise/ ||
    fail "the package's man page does not name /usr/share/games/tilewise/"
step "all configurations built and passed; install and package checks passed"
