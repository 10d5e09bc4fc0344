#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: xvfb-exec.sh [--screen WxHxD] command args...
# Each run holds an flock on the display number it takes (from 200 up, above what `xvfb-run -a`
# picks), so tests started side by side never share or race for a display.
set -euo pipefail
screen="1280x1024x24"
if [ "${1:-}" = "--screen" ]; then
    screen="$2"
    shift 2
fi
number=
for candidate in $(seq 200 999); do
    exec {lock}>"/tmp/.slatehaven-xvfb-$candidate.lock" || continue
    if flock -n "$lock"; then
        number="$candidate"
        break
    fi
    exec {lock}>&-
done
[ -n "$number" ] || { echo "xvfb-exec: no free display" >&2; exit 1; }
# -noreset: a server left without clients (a test between two studios) would reset, and refuse
# whoever connects meanwhile.
Xvfb ":$number" -screen 0 "$screen" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null' EXIT
export DISPLAY=":$number"
unset XAUTHORITY
# Wait until the server takes clients.
for _ in $(seq 200); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    kill -0 "$xvfb" 2>/dev/null || { echo "xvfb-exec: Xvfb did not start on $DISPLAY" >&2; exit 1; }
    sleep 0.05
done
set +e
"$@" {lock}>&-
status=$?
exit "$status"
