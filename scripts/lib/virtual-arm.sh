# shellcheck shell=bash
# Sourced (from the repository's top folder) by the scripts that start a virtual arm for Kestro.
#
#   start_virtual_arm [arm options...]
#       starts tools/virtual-arm/virtual_arm.py in the background and waits until its port's
#       link is in place and live, at most $KESTRO_ARM_READY_S seconds (default 15). Sets
#       virtual_arm_pid and virtual_arm_link. Fails with a message when the arm exits first
#       (its own reason is on standard error above) or does not come up in time.
#   stop_virtual_arm
#       stops it (SIGTERM; it removes its link) and waits for it; harmless when not running.
#
# The arm also stops by itself when the calling shell ends, however it ends (--exit-with-parent);
# still, call stop_virtual_arm from the caller's EXIT trap.

virtual_arm_pid=
virtual_arm_link=
virtual_arm_folder=

stop_virtual_arm() {
    if [ -n "$virtual_arm_pid" ]; then
        kill "$virtual_arm_pid" 2>/dev/null || true
        wait "$virtual_arm_pid" 2>/dev/null || true
        virtual_arm_pid=
    fi
    if [ -n "$virtual_arm_folder" ]; then
        rm -rf "$virtual_arm_folder"
        virtual_arm_folder=
    fi
}

start_virtual_arm() {
    local limit=${KESTRO_ARM_READY_S:-15}
    virtual_arm_folder=$(mktemp -d)
    local ready=$virtual_arm_folder/ready
    python3 tools/virtual-arm/virtual_arm.py --ready-file "$ready" --exit-with-parent "$@" \
        >/dev/null &
    virtual_arm_pid=$!
    local deadline=$((SECONDS + limit))
    local link=
    while :; do
        if [ -s "$ready" ]; then
            link=$(head -n 1 "$ready")
            [ -e "$link" ] && break
        fi
        if ! kill -0 "$virtual_arm_pid" 2>/dev/null; then
            local status=0
            wait "$virtual_arm_pid" || status=$?
            virtual_arm_pid=
            stop_virtual_arm
            echo "error: the virtual arm exited (status $status) before its port was ready" >&2
            return 1
        fi
        if ((SECONDS >= deadline)); then
            stop_virtual_arm
            echo "error: the virtual arm's port was not ready within $limit s" >&2
            return 1
        fi
        sleep 0.1
    done
    # shellcheck disable=SC2034 # read by the caller
    virtual_arm_link=$link
}
