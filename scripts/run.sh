#!/usr/bin/env bash
# Installs what is missing, builds, starts the virtual arm, waits until its port is there and
# then starts Kestro in its data folder. The virtual arm stops when Kestro exits. Fails with a
# message when the arm does not come up.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir=$(realpath "${KESTRO_BUILD_DIR:-build}")

source scripts/lib/virtual-arm.sh
trap stop_virtual_arm EXIT
start_virtual_arm --files "$build_dir/virtual-arm-files"
echo "Virtual arm ready: pick \"$(basename "$virtual_arm_link")\" in Kestro's port selector."

launcher=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting Kestro on a virtual X display (xvfb-run)."
    launcher=(xvfb-run -a -s "-screen 0 1600x1000x24")
fi
cd "$build_dir/bin"
"${launcher[@]}" ./kestro "$@"
