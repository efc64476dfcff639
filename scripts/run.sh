#!/usr/bin/env bash
# Installs what is missing, builds, starts the virtual arm and then Kestro in its data folder.
# The virtual arm stops when Kestro exits.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir=$(realpath "${KESTRO_BUILD_DIR:-build}")

arm_pid=
stop_arm() { [ -n "$arm_pid" ] && kill "$arm_pid" 2>/dev/null && wait "$arm_pid" 2>/dev/null; true; }
trap stop_arm EXIT
if [ -f tools/virtual-arm/virtual_arm.py ]; then
    python3 tools/virtual-arm/virtual_arm.py --files "$build_dir/virtual-arm-files" --exit-with-parent &
    arm_pid=$!
fi

launcher=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting Kestro on a virtual X display (xvfb-run)."
    launcher=(xvfb-run -a -s "-screen 0 1600x1000x24")
fi
cd "$build_dir/bin"
"${launcher[@]}" ./kestro "$@"
