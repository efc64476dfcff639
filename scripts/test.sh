#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, widgets, end to end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# KESTRO_CMAKE_ARGS: extra settings for the build, e.g. -DKESTRO_BUILD_BENCH=OFF.
# shellcheck disable=SC2086
bash scripts/build.sh ${KESTRO_CMAKE_ARGS:-}
build_dir=${KESTRO_BUILD_DIR:-build}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
