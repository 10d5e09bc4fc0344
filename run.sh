#!/usr/bin/env bash
# Installs missing Debian packages, builds, and runs `slatehaven` with the given arguments
# (no arguments: its usage banner). Build progress goes to standard error, so the tool's own
# output can be piped.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
cmake --build build --target slatehaven >&2
exec build/bin/slatehaven "$@"
