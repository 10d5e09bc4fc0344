#!/usr/bin/env bash
# Installs missing Debian packages, builds, runs the fuzz targets briefly (when clang is there),
# then every test through ctest. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
./fuzz/run-smoke.sh
cd build
ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@"
