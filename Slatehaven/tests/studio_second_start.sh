#!/usr/bin/env bash
# A second studio on one boards folder never runs: against a first studio that cannot answer
# (stopped with SIGSTOP) a second start ends with status 1 and a message, with no window; a killed
# studio leaves no lock behind; a bus name held by a studio on another folder does not stop one
# here; without a session bus the lock alone decides.
# Usage: studio_second_start.sh <slatehaven-studio> <studio-start-probe>
set -euo pipefail
studio="$(realpath "$1")"
probe="$(realpath "$2")"
source "$(dirname "${BASH_SOURCE[0]}")/studio_sandbox.sh"
trap 'set +e; kill -CONT ${pid:-} 2>/dev/null; kill -TERM ${pid:-} ${second:-} ${other:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
boards="$XDG_DATA_HOME/Tessarine/Slatehaven/Boards"

windows_of() { xdotool search --name "Slatehaven — by Tessarine" 2>/dev/null | wc -l; }
# Starts the studio ($@ wraps it) and waits for its window and seeded board.
start() {
    "$@" "$studio" > "$work/first.log" 2>&1 &
    pid=$!
    wait_for '[ "$(windows_of)" -ge 1 ]' "$work/first.log"
    wait_for '[ -n "$(ls "$boards" 2>/dev/null)" ]'
}
# Runs a second start ($@ wraps the program) that must be refused within 5 s.
refused() {
    local status=0 windows
    windows="$(windows_of)"
    "$@" > "$work/second.out" 2> "$work/second.err" &
    second=$!
    for _ in $(seq 50); do
        kill -0 "$second" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$second" 2>/dev/null; then
        [ "$(windows_of)" -le "$windows" ] || fail "a second studio window opened"
        fail "the second start still runs"
    fi
    wait "$second" || status=$?
    second=
    [ "$status" = 1 ] || fail "second start exited $status"
    grep -qx "Slatehaven Studio is already running (process $pid) but does not answer." "$work/second.err" ||
        fail "message: $(cat "$work/second.err")"
    [ "$(windows_of)" = "$windows" ] || fail "windows: $(windows_of)"
}
stop() {
    kill -TERM "$pid"
    wait "$pid" || fail "studio exited $? on SIGTERM"
    pid=
}

# On the session bus, the first studio stopped: the forward goes unanswered.
start env
kill -STOP "$pid"
before="$(cat "$boards"/*)"
refused env "$probe"
[ "$(cat "$boards"/*)" = "$before" ] || fail "the refused start touched the boards"
kill -CONT "$pid"
# The running studio still takes a forward.
"$studio" slatehaven://new || fail "forward to an answering studio exited $?"
wait_for '[ "$(ls "$boards" | wc -l)" = 2 ]'

# A studio killed outright leaves its lock file, but not the lock.
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
wait_for '[ "$(windows_of)" = 0 ]'
start env
stop

# A studio on another boards folder holds the bus name; the lock here is free, so this folder
# gets a studio of its own.
XDG_DATA_HOME="$work/other" "$studio" > "$work/other.log" 2>&1 &
other=$!
wait_for '[ "$(windows_of)" = 1 ]'
start env
wait_for '[ "$(windows_of)" = 2 ]' # its own studio beside the other folder's
# A later start here reaches neither of them: the name belongs to the other folder's studio.
refused env "$studio"
stop
kill -TERM "$other"
wait "$other" || fail "the other folder's studio exited $?"
wait_for '[ "$(windows_of)" = 0 ]'

# Without a session bus the lock alone decides, at once. An address that connects nowhere, not none:
# with none libdbus may autolaunch a bus for the display, which both studios would find.
no_bus="unix:path=$work/no-bus"
start env DBUS_SESSION_BUS_ADDRESS="$no_bus"
refused env DBUS_SESSION_BUS_ADDRESS="$no_bus" "$studio"
stop
echo "PASS"
