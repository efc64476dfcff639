#!/usr/bin/env bash
# Configures and builds into $KESTRO_BUILD_DIR (default build/). KESTRO_SANITIZE=ON builds
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KESTRO_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${KESTRO_BUILD_TYPE:-Release}" \
      -DKESTRO_SANITIZE="${KESTRO_SANITIZE:-OFF}" "$@" >/dev/null
# KESTRO_BUILD_TARGETS: build only these targets (blank-separated), e.g. kestro_tests_unit.
read -r -a targets <<< "${KESTRO_BUILD_TARGETS:-}"
cmake --build "$build_dir" ${targets[@]+--target "${targets[@]}"}
