#!/usr/bin/env bash
# Re-renders every picture in resources/ from its SVG source in resources/src/, as listed in
# resources/src/pictures.txt, with the project's own renderer (Qt's SVG renderer), built into
# $KESTRO_BUILD_DIR (default build/) first when needed. Commit the changed PNG and ICO files.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KESTRO_BUILD_DIR:-build}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -G Ninja >/dev/null
fi
cmake --build "$build_dir" --target render_pictures >/dev/null
"$build_dir/tools/render_pictures" resources/src/pictures.txt resources
