#!/usr/bin/env bash
# Configures and builds into $KESTRO_BUILD_DIR (default build/). KESTRO_SANITIZE=ON builds
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KESTRO_BUILD_DIR:-build}
# A compiler cache, where one is installed (and not switched off with CCACHE_DISABLE), makes
# rebuilds in several checkouts cheap; paths below the checkout's parent count as relative, so
# two checkouts share their entries. It keeps an entry per file, so the Qt headers are
# precompiled only without it, as on a fresh CI machine, where they are most of the build.
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER= -DKESTRO_PCH=ON)
if command -v ccache >/dev/null && [ -z "${CCACHE_DISABLE:-}" ]; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DKESTRO_PCH=OFF)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)}
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${KESTRO_BUILD_TYPE:-Release}" \
      -DKESTRO_SANITIZE="${KESTRO_SANITIZE:-OFF}" "${launcher[@]}" "$@" >/dev/null
# KESTRO_BUILD_TARGETS: build only these targets (blank-separated), e.g. kestro_tests_unit.
read -r -a targets <<< "${KESTRO_BUILD_TARGETS:-}"
cmake --build "$build_dir" ${targets[@]+--target "${targets[@]}"}
