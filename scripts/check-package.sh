#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root (never into the system) and starts
# the installed program there as the menu would: from an unrelated folder, with a fresh home.
# It must find its language files and pictures and make its temp folder in the user's own
# folder, leaving the installed tree untouched. The Qt libraries come from the system.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
bash scripts/package.sh >/dev/null
bash scripts/setup.sh desktop-file-utils
package_dir=${KESTRO_PACKAGE_DIR:-build-package}
debs=("$package_dir"/kestro_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "error: expected exactly one kestro_*.deb in $package_dir, found: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}
# The version CMake configured the package build with, not a guess from CMakeLists.txt.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$package_dir/CMakeCache.txt")
if [ -z "$version" ]; then
    echo "error: no project version in $package_dir/CMakeCache.txt" >&2
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
check() { # check <what> <command...>
    local what=$1
    shift
    if ! "$@"; then
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}

# The package's fields.
field() { dpkg-deb --field "$deb" "$1"; }
check "package name" test "$(field Package)" = kestro
check "version $version" test "$(field Version)" = "$version"
check "depends on Qt widgets" grep -q 'libqt5widgets5' <<<"$(field Depends)"
check "depends on Qt serial port" grep -q 'libqt5serialport5' <<<"$(field Depends)"
check "recommends the Chinese font" grep -q 'fonts-wqy-microhei' <<<"$(field Recommends)"

# The files, where the menu and the launcher expect them.
root=$scratch/root
dpkg -x "$deb" "$root"
data=$root/usr/share/kestro
check "launcher" test -x "$root/usr/bin/kestro"
check "program" test -x "$root/usr/libexec/kestro/kestro"
for picture in resources/*.png resources/robot.ico; do
    check "installed $picture" test -f "$data/$picture"
done
check "no picture sources installed" test ! -e "$data/resources/src"
check "language files" test -f "$data/language/cn.json" -a -f "$data/language/en.json"
check "menu icon" test -f "$root/usr/share/icons/hicolor/256x256/apps/kestro.png" \
    -a -f "$root/usr/share/icons/hicolor/scalable/apps/kestro.svg"
check "desktop entry" desktop-file-validate "$root/usr/share/applications/kestro.desktop"
check "desktop entry runs the launcher" grep -qx 'Exec=kestro' "$root/usr/share/applications/kestro.desktop"

# A run of two seconds from an unrelated folder; still running at the end means it came up.
home=$scratch/home
elsewhere=$scratch/elsewhere
mkdir -p "$home" "$elsewhere" "$scratch/run"
chmod 700 "$scratch/run"
touch "$scratch/before-run"
status=0
(cd "$elsewhere" && env -u XDG_DATA_HOME HOME="$home" XDG_RUNTIME_DIR="$scratch/run" \
    QT_QPA_PLATFORM=offscreen timeout 2 "$root/usr/bin/kestro" >"$scratch/out" 2>"$scratch/err") ||
    status=$?
check "program still running after 2 s (exit status $status)" test "$status" -eq 124
for lan in cn en; do
    check "language $lan loaded" grep -q "^language $lan: {\".*}\$" "$scratch/out"
done
work=$home/.local/share/kestro
check "temp folder in $work" test -d "$work/temp"
for picture in resources/*.png resources/robot.ico; do
    check "$picture reached from $work" test -f "$work/$picture"
done
check "nothing left in the starting folder" test -z "$(ls -A "$elsewhere")"
check "installed tree untouched" test -z "$(find "$root" -newer "$scratch/before-run")"

if ((failures)); then
    echo "--- standard output"; cat "$scratch/out"
    echo "--- standard error"; cat "$scratch/err"
    echo "package check: $failures failure(s)" >&2
    exit 1
fi
echo "package check passed in $(($(date +%s) - start)) s: $(basename "$deb")"
