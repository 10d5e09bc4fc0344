#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: xvfb-exec.sh [--screen WxHxD] command args...
# Xvfb picks a free display number itself (-displayfd), so tests started side by side never race
# for one, as `xvfb-run -a` can.
set -euo pipefail
screen="1280x1024x24"
if [ "${1:-}" = "--screen" ]; then
    screen="$2"
    shift 2
fi
numberfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$numberfile"' EXIT
for _ in $(seq 200); do
    [ -s "$numberfile" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "xvfb-exec: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
number="$(tr -dc '0-9' <"$numberfile")"
[ -n "$number" ] || { echo "xvfb-exec: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$number"
unset XAUTHORITY
set +e
"$@"
status=$?
exit "$status"
