#!/usr/bin/env bash
# Builds the benchmarks in an optimised build folder, runs them all and ends with one table:
# benchmark, figure, value, floor or baseline, ratio. The benchmarks only report; this fails
# only when a benchmark could not run.
#
# Usage: bench/run.sh [--full] [--no-build] [--build-dir DIR]
#   --full        the long case too: the interface stall during a 1,000-row download (about
#                 half a minute more)
#   --no-build    run what is built already
#   --build-dir   the build folder (default build-bench; KESTRO_BENCH_BUILD_TYPE sets the
#                 build type, default RelWithDebInfo)
set -euo pipefail
cd "$(dirname "$0")/.."

full=0
build=1
build_dir="build-bench"
build_type=${KESTRO_BENCH_BUILD_TYPE:-RelWithDebInfo}
while [ $# -gt 0 ]; do
    case "$1" in
        --full) full=1 ;;
        --no-build) build=0 ;;
        --build-dir) build_dir=${2:?--build-dir needs a folder}; shift ;;
        -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
    shift
done

benches=()
for source in bench/bench_*.cpp; do
    benches+=("$(basename "$source" .cpp)")
done

log_dir=$build_dir/bench-logs
mkdir -p "$log_dir"
if [ $build -eq 1 ]; then
    echo "Building the benchmarks ($build_type) in $build_dir ..."
    generator=()
    command -v ninja >/dev/null && [ ! -f "$build_dir/CMakeCache.txt" ] && generator=(-G Ninja)
    if ! { cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE="$build_type" \
               -DKESTRO_BUILD_TESTS=ON -DKESTRO_BUILD_BENCH=ON &&
           cmake --build "$build_dir" --target kestro_data "${benches[@]}"; } \
           >"$log_dir/build.log" 2>&1; then
        tail -n 40 "$log_dir/build.log" >&2
        echo "The build failed; the whole log is $log_dir/build.log" >&2
        exit 1
    fi
fi
bin=$build_dir/bin

# Windows are drawn off screen unless there is a display (a desktop, or Xvfb's DISPLAY).
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
fi
export LC_ALL=C.UTF-8

long=()
[ $full -eq 1 ] && long=(--full)
# name, arguments, time limit in seconds (only a hang reaches it)
plan=(
    "bench_action_file||120"
    "bench_workspace_view||120"
    "bench_jog||300"
    "bench_upload||300"
    "bench_startup|$(command -v valgrind >/dev/null && echo --instructions)|600"
    "bench_ui_stall|${long[*]}|$([ $full -eq 1 ] && echo 1200 || echo 600)"
)

echo "$(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)," \
     "platform ${QT_QPA_PLATFORM:-display $DISPLAY}, build $build_type"
failed=()
started_all=$SECONDS
for entry in "${plan[@]}"; do
    IFS='|' read -r name args limit <<<"$entry"
    if [ ! -x "$bin/$name" ]; then
        echo "== $name: not built" >&2
        failed+=("$name")
        continue
    fi
    echo
    echo "== $name $args"
    started=$SECONDS
    # timeout signals its whole process group, so a virtual arm started by a benchmark that
    # hangs ends with it.
    # shellcheck disable=SC2086 # args is a list of words
    if ! timeout --kill-after=10 "$limit" "$bin/$name" $args 2>"$log_dir/$name.err" |
            tee "$log_dir/$name.log" | sed '/^@row/d'; then
        echo "== $name failed; its errors:" >&2
        tail -n 20 "$log_dir/$name.err" >&2
        failed+=("$name")
    fi
    echo "== $name took $((SECONDS - started)) s"
done

echo
echo "All benchmarks took $((SECONDS - started_all)) s; load average now" \
     "$(cut -d' ' -f1-3 /proc/loadavg)."
echo
for entry in "${plan[@]}"; do
    name=${entry%%|*}
    if [ -f "$log_dir/$name.log" ]; then grep '^@row' "$log_dir/$name.log" || true; fi
done | awk -F'\t' '
    BEGIN {
        format = "%-12s %-56s %22s %18s %7s\n"
        printf format, "benchmark", "figure", "value", "floor/baseline", "ratio"
        line = sprintf("%125s", ""); gsub(/ /, "-", line); print line
    }
    { printf format, $2, $3, $4, $5, $6 }'

if [ ${#failed[@]} -gt 0 ]; then
    echo
    echo "Failed: ${failed[*]} (logs in $log_dir)" >&2
    exit 1
fi
