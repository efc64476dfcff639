#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root (never into the system) and starts
# the installed program there as a file manager would: from an unrelated folder, with a fresh
# home and a .rob file named relative to that folder. It must open the file, find its language
# files and pictures and make its temp folder in the user's own folder, leaving the installed
# tree untouched. The Qt libraries come from the system. The package must also carry a working
# virtual arm, the .rob file type with its icon, a desktop entry that opens such files, valid
# AppStream metainfo and a manual page, pass lintian without errors or warnings, and its
# program must be hardened as Debian's own (readelf, from binutils).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
bash scripts/package.sh >/dev/null
bash scripts/setup.sh desktop-file-utils lintian binutils appstream shared-mime-info man-db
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
# Runs a command, showing what it said only when it fails.
quietly() {
    local said status=0
    said=$("$@" 2>&1) || status=$?
    ((status == 0)) || echo "$said" >&2
    return "$status"
}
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

# Debian's own checks of the package: errors and warnings fail.
lintian_out=$scratch/lintian
lintian_status=0
# (it warns when run as root, as CI runs; that line is no finding)
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$lintian_out" 2>&1 ||
    lintian_status=$?
grep -v -e '^N: ' -e 'running with root privileges' "$lintian_out" >&2 || true
check "lintian finds no errors or warnings" test "$lintian_status" -eq 0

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
desktop=$root/usr/share/applications/kestro.desktop
check "desktop entry" desktop-file-validate "$desktop"
check "desktop entry runs the launcher with the file" grep -qx 'Exec=kestro %f' "$desktop"
check "desktop entry opens .rob files" grep -Eqx 'MimeType=(.*;)?application/x-kestro-rob;.*' \
    "$desktop"

# The .rob file type, as the system's MIME database takes it in (what file managers read).
mime=$scratch/mime
mkdir -p "$mime/packages"
cp "$root/usr/share/mime/packages/kestro.xml" "$mime/packages/"
check "MIME type is read" quietly update-mime-database "$mime"
check "*.rob is the Kestro action group" grep -qx '50:application/x-kestro-rob:\*\.rob' "$mime/globs2"
check "an action group is JSON" grep -qx 'application/x-kestro-rob application/json' \
    "$mime/subclasses"
for lang in '' 'xml:lang="zh_CN"'; do
    check "MIME type's comment ${lang:-in English}" \
        grep -Eq "<comment${lang:+ $lang}>[^<]+</comment>" "$mime/application/x-kestro-rob.xml"
done
for icon in 256x256/mimetypes/application-x-kestro-rob.png \
    scalable/mimetypes/application-x-kestro-rob.svg; do
    check "file icon $icon" test -s "$root/usr/share/icons/hicolor/$icon"
done

# What software centres show; the addresses in it are not fetched (no network in CI).
metainfo=$root/usr/share/metainfo/com.kestro_robotics.kestro.metainfo.xml
check "metainfo is valid" quietly appstreamcli validate --no-net "$metainfo"
check "metainfo names the desktop entry" grep -q '>kestro.desktop</launchable>' "$metainfo"
check "metainfo's release is $version" grep -q "<release version=\"$version\"" "$metainfo"

# The manual page: formatted without a warning, with every part a reader looks for.
manual=$root/usr/share/man/man1/kestro.1.gz
check "manual page" test -f "$manual"
manual_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
check "manual page formats without warnings: $manual_warnings" test -z "$manual_warnings"
manual_text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manual" 2>/dev/null)
for part in SYNOPSIS OPTIONS FILES ENVIRONMENT 'THE VIRTUAL ARM' --help --version \
    XDG_CONFIG_HOME XDG_DATA_HOME KESTRO_VIRTUAL_PORTS; do
    check "manual page tells of $part" grep -q -- "$part" <<<"$manual_text"
done
check "virtual arm" test -x "$data/virtual-arm/virtual_arm.py" -a -f "$data/virtual-arm/varm/cli.py"
check "no tests of the virtual arm installed" test ! -e "$data/virtual-arm/tests"

# A terminal without a display still gets its answers.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
check "--version answers without a display" \
    test "$(cd /tmp && "${no_display[@]}" "$root/usr/bin/kestro" --version)" = "Kestro $version"
check "--help answers without a display" grep -q 'FILE.rob' \
    <<<"$(cd /tmp && "${no_display[@]}" "$root/usr/bin/kestro" --help)"

# A start from an unrelated folder with a file named relative to it, as a file manager gives
# it: the program comes up (it tells it opened the file and is still running then).
home=$scratch/home
elsewhere=$scratch/elsewhere
mkdir -p "$home" "$elsewhere/lessons" "$scratch/run"
chmod 700 "$scratch/run"
cp tests/fixtures/actions/several_actions.rob "$elsewhere/lessons/lift.rob"
touch "$scratch/before-run"
(cd "$elsewhere" && exec env -u XDG_DATA_HOME HOME="$home" XDG_RUNTIME_DIR="$scratch/run" \
    QT_QPA_PLATFORM=offscreen "$root/usr/bin/kestro" lessons/lift.rob >"$scratch/out" \
    2>"$scratch/err") &
program_pid=$!
for ((tenths = 0; tenths < 300; tenths++)); do
    grep -q '^\(not \)\?opened ' "$scratch/out" 2>/dev/null && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
check "program came up" kill -0 "$program_pid"
check "relative file opened" grep -qx "opened $elsewhere/lessons/lift.rob" "$scratch/out"
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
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
check "nothing left in the starting folder" test "$(ls -A "$elsewhere")" = lessons -a \
    "$(ls -A "$elsewhere/lessons")" = lift.rob
check "installed tree untouched" test -z "$(find "$root" -newer "$scratch/before-run")"

if ((failures)); then
    echo "--- standard output"; cat "$scratch/out"
    echo "--- standard error"; cat "$scratch/err"
    echo "package check: $failures failure(s)" >&2
    exit 1
fi
echo "package check passed in $(($(date +%s) - start)) s: $(basename "$deb")"
