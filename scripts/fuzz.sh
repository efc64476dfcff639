#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into $KESTRO_BUILD_DIR (default build-fuzz) and runs
# each for the given number of seconds (default 20), starting from its seeds in fuzz/corpus/.
# What the runs discover goes to <build>/fuzz/corpus/<target>; a crashing input is written to
# <build>/fuzz/artifacts/ and should become a row of the matching unit test.
#
# CI runs it short: `bash scripts/fuzz.sh 10` installs clang if missing, builds and fuzzes
# every target in a little over a minute on two cores, the clang build included.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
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
    echo "== $target: $seconds s"
    # -timeout and -rss_limit_mb turn a hang or a runaway allocation into a reported fault.
    if ! "$build_dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
            "$corpus" "${seeds[@]}" 2>"$build_dir/fuzz/$target.log"; then
        tail -n 40 "$build_dir/fuzz/$target.log" >&2
        failed+=("$target")
    fi
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+[[:space:]]+DONE)' \
        "$build_dir/fuzz/$target.log" || true
done

if ((${#failed[@]})); then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $build_dir/fuzz/artifacts)" >&2
    exit 1
fi
echo "fuzzing found no faults"
