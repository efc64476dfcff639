#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into $KESTRO_BUILD_DIR (default build-fuzz) and runs
# each for the given number of seconds (default 20), starting from its seeds in fuzz/corpus/.
# What the runs discover goes to <build>/fuzz/corpus/<target>; a crashing input is written to
# <build>/fuzz/artifacts/ and should become a row of the matching unit test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build_dir=${KESTRO_BUILD_DIR:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRO_FUZZ=ON -DKESTRO_BUILD_TESTS=OFF -DKESTRO_BUILD_BENCH=OFF >/dev/null
targets=()
for src in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
done
cmake --build "$build_dir" --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
    corpus="$build_dir/fuzz/corpus/$target"
    artifacts="$build_dir/fuzz/artifacts"
    mkdir -p "$corpus" "$artifacts"
    echo "== $target: $seconds s"
    if ! "$build_dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="$artifacts/$target-" "$corpus" "fuzz/corpus/$target"; then
        failed+=("$target")
    fi
done

if ((${#failed[@]})); then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $build_dir/fuzz/artifacts)" >&2
    exit 1
fi
echo "fuzzing found no faults"
