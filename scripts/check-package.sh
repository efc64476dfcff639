#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root (never into the system) and starts
# the installed program there as the menu would: from an unrelated folder, with a fresh home.
# It must find its language files and pictures and make its temp folder in the user's own
# folder, leaving the installed tree untouched. The Qt libraries come from the system. The
# package must also carry a working virtual arm, pass lintian without errors, and its program
# must be hardened as Debian's own (readelf, from binutils).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
bash scripts/package.sh >/dev/null
bash scripts/setup.sh desktop-file-utils lintian binutils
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
check "depends on python3 (the virtual arm)" grep -Eq '(^|, )python3( |,|$)' <<<"$(field Depends)"

# Debian's own checks of the package: errors fail, warnings are shown.
lintian_out=$scratch/lintian
lintian_status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$lintian_out" 2>&1 || lintian_status=$?
grep -v '^N: ' "$lintian_out" >&2 || true
check "lintian finds no errors" test "$lintian_status" -eq 0

# The files, where the menu and the launcher expect them.
root=$scratch/root
dpkg -x "$deb" "$root"
data=$root/usr/share/kestro
check "launcher" test -x "$root/usr/bin/kestro"
check "program" test -x "$root/usr/libexec/kestro/kestro"

# Hardened as Debian builds its packages: position independent (an ELF of type DYN), full RELRO
# (a read-only relocation segment, bound at load), the stack protector (its failure handler
# among the imported symbols) and fortified calls. Where the compiler can prove a call safe it
# needs no checking variant (__*_chk), and our program's few libc calls are all such, so the
# fortification is checked where it is decided: every source of the build was compiled
# optimised with _FORTIFY_SOURCE=2.
program=$root/usr/libexec/kestro/kestro
check "program is position independent" grep -q 'Type:[[:space:]]*DYN' <<<"$(readelf -h "$program")"
check "program has a RELRO segment" grep -q 'GNU_RELRO' <<<"$(readelf -l --wide "$program")"
check "program is bound at load (BIND_NOW)" grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$(readelf -d "$program")"
check "program has the stack protector" grep -q '__stack_chk_fail' \
    <<<"$(readelf --dyn-syms --wide "$program")"
compiles=$(grep -c '"command":' "$package_dir/compile_commands.json" || true)
check "sources compiled ($compiles) optimised and with _FORTIFY_SOURCE=2" test "$compiles" -gt 0 -a \
    "$(grep '"command":.* -O[123s] ' "$package_dir/compile_commands.json" |
        grep -c -- '-D_FORTIFY_SOURCE=2' || true)" -eq "$compiles"
for picture in resources/*.png resources/robot.ico; do
    check "installed $picture" test -f "$data/$picture"
done
check "no picture sources installed" test ! -e "$data/resources/src"
check "language files" test -f "$data/language/cn.json" -a -f "$data/language/en.json"
check "menu icon" test -f "$root/usr/share/icons/hicolor/256x256/apps/kestro.png" \
    -a -f "$root/usr/share/icons/hicolor/scalable/apps/kestro.svg"
check "desktop entry" desktop-file-validate "$root/usr/share/applications/kestro.desktop"
check "desktop entry runs the launcher" grep -qx 'Exec=kestro' "$root/usr/share/applications/kestro.desktop"
check "virtual arm" test -x "$data/virtual-arm/virtual_arm.py" -a -f "$data/virtual-arm/varm/cli.py"
check "no tests of the virtual arm installed" test ! -e "$data/virtual-arm/tests"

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
# The installed virtual arm comes up with all its parts: its help names every option.
check "installed virtual arm runs" grep -q -- '--rename-no-replace' \
    <<<"$(cd "$elsewhere" && python3 "$data/virtual-arm/virtual_arm.py" --help 2>&1)"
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
