#!/usr/bin/env bash
# Renders the window offscreen in both languages, connected to a virtual arm with a few rows
# in the table, into tools/screenshot/out/ (kept out of git). Fails when the arm does not come
# up or a picture is not written.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/build.sh >/dev/null
build_dir=$(realpath "${KESTRO_BUILD_DIR:-build}")
out=$(realpath -m tools/screenshot/out)
ports=$(mktemp -d)

source scripts/lib/virtual-arm.sh
cleanup() {
    stop_virtual_arm
    rm -rf "$ports"
}
trap cleanup EXIT
start_virtual_arm --ports "$ports/links" --files "$ports/files"

cd "$build_dir/bin"
KESTRO_VIRTUAL_PORTS="$ports/links" QT_QPA_PLATFORM=offscreen \
    ./kestro_screenshot --out "$out" --port "$(basename "$virtual_arm_link")" |
    grep -E '^(wrote|could not)'
