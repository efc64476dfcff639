#!/usr/bin/env bash
# Renders the window in both languages as it first appears (kestro-start-<language>.png),
# connected to a virtual arm with a few rows in the table (kestro-<language>.png), and with the
# console shown and a statement answered in it (kestro-console-<language>.png), into
# tools/screenshot/out/ (kept out of git). Fails when the arm does not come up or a picture is
# not written.
#
# Usage: tools/screenshot/run.sh [--screen WxH]...
#   without --screen: offscreen, at the window's full size (out/kestro-<language>.png)
#   --screen WxH: on a virtual X display of that size (Xvfb, no window manager), where the
#                 window fits the screen as it would on a real one (out/WxH/); repeatable
set -euo pipefail
cd "$(dirname "$0")/../.."
screens=()
while [ $# -gt 0 ]; do
    case "$1" in
        --screen) [[ ${2:-} =~ ^[0-9]+x[0-9]+$ ]] || { echo "--screen needs WxH" >&2; exit 2; }
                  screens+=("$2"); shift ;;
        -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
    shift
done
bash scripts/build.sh >/dev/null
build_dir=$(realpath "${KESTRO_BUILD_DIR:-build}")
out=$(realpath -m tools/screenshot/out)
ports=$(mktemp -d)

source scripts/lib/virtual-arm.sh
xvfb_pid=
cleanup() {
    stop_virtual_arm
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$ports"
}
trap cleanup EXIT
start_virtual_arm --ports "$ports/links" --files "$ports/files"
port=$(basename "$virtual_arm_link")

cd "$build_dir/bin"
shoot() { # output folder, then the environment for the program
    local folder=$1
    shift
    env KESTRO_VIRTUAL_PORTS="$ports/links" "$@" ./kestro_screenshot --out "$folder" \
        --port "$port" | grep -E '^(wrote|could not)'
}
if [ ${#screens[@]} -eq 0 ]; then
    shoot "$out" QT_QPA_PLATFORM=offscreen
fi
for screen in "${screens[@]}"; do
    # Xvfb picks a free display itself and writes its number when it is ready.
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$ports/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$ports/display" ] && break; sleep 0.1; done
    [ -s "$ports/display" ] || { echo "error: Xvfb did not start for $screen" >&2; exit 1; }
    shoot "$out/$screen" QT_QPA_PLATFORM=xcb DISPLAY=":$(cat "$ports/display")"
    kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    : >"$ports/display"
done
