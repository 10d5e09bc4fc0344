#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: xvfb-exec.sh [--screen WxHxD] command args...
# Each run holds an flock on the display number it takes (from 200 up, above what `xvfb-run -a`
# picks), so tests started side by side never share or race for a display. Every user's runs lock
# the same files: one that cannot be opened belongs to another user and its number is skipped, as
# is a number an X server not started here holds. XVFB_EXEC_FIRST_DISPLAY moves the first number
# tried (its test takes numbers far above the others).
set -euo pipefail
screen="1280x1024x24"
if [ "${1:-}" = "--screen" ]; then
    screen="$2"
    shift 2
fi
ready="$(mktemp)"
xvfb=
trap 'rm -f "$ready"; if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi' EXIT

# Whether an X server that is not ours holds or may hold display $1: its lock file, unless it is
# our own left by a server that is gone (Xvfb clears that itself), or its socket, unless ours.
x_server_there() {
    local lock="/tmp/.X$1-lock" socket="/tmp/.X11-unix/X$1" owner
    if [ -e "$lock" ]; then
        [ -O "$lock" ] || return 0
        owner="$(tr -d ' \n' < "$lock" 2>/dev/null || true)"
        [ -n "$owner" ] && kill -0 "$owner" 2>/dev/null && return 0
    fi
    [ -e "$socket" ] && [ ! -O "$socket" ]
}
# Starts Xvfb on display $1 and waits until it takes clients; fails if it ends first.
start_xvfb() {
    : > "$ready"
    # -noreset: a server left without clients (a test between two studios) would reset, and refuse
    # whoever connects meanwhile. -displayfd: it writes the number there once it takes clients.
    Xvfb ":$1" -screen 0 "$screen" -nolisten tcp -noreset -displayfd 3 3>"$ready" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 200); do
        [ -s "$ready" ] && return 0
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
    done
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=
    return 1
}

number=
for candidate in $(seq "${XVFB_EXEC_FIRST_DISPLAY:-200}" 999); do
    file="/tmp/.slatehaven-xvfb-$candidate.lock"
    # Another user's lock file opens read-only, which is enough for flock, or not at all.
    { exec {lock}>>"$file"; } 2>/dev/null || { exec {lock}<"$file"; } 2>/dev/null || continue
    if flock -n "$lock" && ! x_server_there "$candidate" && start_xvfb "$candidate"; then
        number="$candidate"
        break
    fi
    exec {lock}>&-
done
[ -n "$number" ] || { echo "xvfb-exec: no free display" >&2; exit 1; }
export DISPLAY=":$number"
unset XAUTHORITY WAYLAND_DISPLAY
set +e
"$@" {lock}>&-
status=$?
exit "$status"
