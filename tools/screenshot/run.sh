#!/usr/bin/env bash
# Renders the window offscreen in both languages, connected to a virtual arm with a few rows
# in the table, into tools/screenshot/out/ (kept out of git).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/build.sh >/dev/null
build_dir=$(realpath "${KESTRO_BUILD_DIR:-build}")
out=$(realpath -m tools/screenshot/out)
ports=$(mktemp -d)
arm_pid=
cleanup() {
    [ -n "$arm_pid" ] && kill "$arm_pid" 2>/dev/null && wait "$arm_pid" 2>/dev/null
    rm -rf "$ports"
}
trap cleanup EXIT
python3 tools/virtual-arm/virtual_arm.py --ports "$ports/links" --files "$ports/files" \
    --ready-file "$ports/ready" --exit-with-parent >/dev/null &
arm_pid=$!
for _ in $(seq 50); do [ -s "$ports/ready" ] && break; sleep 0.1; done
cd "$build_dir/bin"
KESTRO_VIRTUAL_PORTS="$ports/links" QT_QPA_PLATFORM=offscreen \
    ./kestro_screenshot --out "$out" --port virtual-arm | grep -E '^(wrote|could not)'
