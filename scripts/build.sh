#!/usr/bin/env bash
# Configures and builds into $KESTRO_BUILD_DIR (default build/). KESTRO_SANITIZE=ON builds
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KESTRO_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${KESTRO_BUILD_TYPE:-Release}" \
      -DKESTRO_SANITIZE="${KESTRO_SANITIZE:-OFF}" "$@" >/dev/null
cmake --build "$build_dir"
