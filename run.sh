#!/usr/bin/env bash
# Installs what is missing, builds, and starts the command-line tool with the given arguments.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
if [[ -x build/bin/slatehaven ]]; then
    exec build/bin/slatehaven "$@"
fi
echo "Built:"
find build/bin build/tests -maxdepth 1 -type f -executable 2>/dev/null | sort
