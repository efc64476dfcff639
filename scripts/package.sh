#!/usr/bin/env bash
# Builds the Debian package kestro_<version>_<arch>.deb into $KESTRO_PACKAGE_DIR (default
# build-package/): a release build for the prefix /usr, without tests, packed by CPack. Installs
# what is missing first, dpkg-dev and file included: CPack asks dpkg-shlibdeps for the library
# dependencies of the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh dpkg-dev file
build_dir=${KESTRO_PACKAGE_DIR:-build-package}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DKESTRO_BUILD_TESTS=OFF -DKESTRO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir"
rm -f "$build_dir"/kestro_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
ls "$build_dir"/kestro_*.deb
