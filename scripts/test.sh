#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, widgets, end to end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# KESTRO_CMAKE_ARGS: extra settings for the build, separated by blanks and taken as they are
# (no quoting, no wildcards), e.g. "-DKESTRO_BUILD_BENCH=OFF -DKESTRO_WEBSITE=http://x/".
read -r -a cmake_args <<<"${KESTRO_CMAKE_ARGS:-}"
bash scripts/build.sh "${cmake_args[@]}"
build_dir=${KESTRO_BUILD_DIR:-build}
# The end-to-end tests spend most of their time waiting on the virtual arm's line: one more
# program than there are cores keeps the machine busy without starving any of them.
# KESTRO_TEST_JOBS: how many test programs run at once instead.
ctest --test-dir "$build_dir" --output-on-failure -j "${KESTRO_TEST_JOBS:-$(($(nproc) + 1))}" "$@"
