#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into $KESTRO_BUILD_DIR (default build-fuzz) and runs
# each in turn, starting from its seeds in fuzz/corpus/, for as long as asked:
#   bash scripts/fuzz.sh [SECONDS]     each target for SECONDS seconds (default 20)
#   bash scripts/fuzz.sh --minutes M   each target for M minutes
#   bash scripts/fuzz.sh --runs N      each target for N executions (however long they take)
# Each target's executions and time are printed. What the runs discover goes to
# <build>/fuzz/corpus/<target>; a crashing input is written to <build>/fuzz/artifacts/ and
# should become a row of the matching unit test.
#
# CI runs it short: `bash scripts/fuzz.sh 5` installs clang if missing, builds and fuzzes
# every target in a little over a minute on two cores, the clang build included.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
    echo "usage: bash scripts/fuzz.sh [SECONDS | --minutes M | --runs N]" >&2
    exit 2
}
whole() { [[ $1 =~ ^[1-9][0-9]*$ ]]; }
limit=(-max_total_time=20)
what="20 s"
case $# in
0) ;;
1)
    whole "$1" || usage
    limit=(-max_total_time="$1")
    what="$1 s"
    ;;
2)
    whole "$2" || usage
    case $1 in
    --minutes) limit=(-max_total_time=$(($2 * 60))) what="$2 min" ;;
    --runs) limit=(-runs="$2") what="$2 executions" ;;
    *) usage ;;
    esac
    ;;
*) usage ;;
esac
build_dir=${KESTRO_BUILD_DIR:-build-fuzz}

bash scripts/setup.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRO_FUZZ=ON -DKESTRO_BUILD_TESTS=OFF -DKESTRO_BUILD_BENCH=OFF >/dev/null
targets=()
for src in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
done
cmake --build "$build_dir" --target "${targets[@]}"

# Leaks inside Qt itself are not ours to find (see the file); every other leak still fails.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
failed=()
for target in "${targets[@]}"; do
    corpus="$build_dir/fuzz/corpus/$target"
    artifacts="$build_dir/fuzz/artifacts"
    mkdir -p "$corpus" "$artifacts"
    seeds=()
    [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
    echo "== $target: $what"
    log=$build_dir/fuzz/$target.log
    started=$(date +%s.%N)
    # -timeout and -rss_limit_mb turn a hang or a runaway allocation into a reported fault.
    if ! "$build_dir/fuzz/$target" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
            "$corpus" "${seeds[@]}" 2>"$log"; then
        tail -n 40 "$log" >&2
        failed+=("$target")
    fi
    took=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
    echo "$target: ${executions:-?} executions in $took s, peak ${peak:-?} MB"
done

if ((${#failed[@]})); then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $build_dir/fuzz/artifacts)" >&2
    exit 1
fi
echo "fuzzing found no faults"
