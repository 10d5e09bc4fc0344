#!/usr/bin/env bash
# Installs missing Debian packages, builds, and runs `slatehaven` with the given arguments in the
# folder it was started from; with no arguments it builds and starts the studio instead. Build
# progress goes to standard error, so the tool's own output can be piped.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh" >&2
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
if [ "$#" -eq 0 ]; then
    cmake --build "$root/build" --target Slatehaven >&2
    exec "$root/build/bin/slatehaven-studio"
fi
cmake --build "$root/build" --target slatehaven >&2
exec "$root/build/bin/slatehaven" "$@"
