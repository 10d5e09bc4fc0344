#!/usr/bin/env bash
# A second studio on one boards folder never runs: against a first studio that cannot answer
# (stopped with SIGSTOP) a second start ends with status 1 and a message, on standard error and
# (standard error being no terminal here) as a desktop notification or, without a notification
# service, a dialog; its request is not carried out when the first resumes. A killed studio leaves
# no lock behind; a bus name held by a studio on another folder does not stop one here; without a
# session bus the lock alone decides. Whatever is in the lock file's place, nothing outside the
# data folder is written and the second start is still refused.
# Usage: studio_second_start.sh <slatehaven-studio> <studio-start-probe> <fake-notification-service>
set -euo pipefail
studio="$(realpath "$1")"
probe="$(realpath "$2")"
notifications="$(realpath "$3")"
source "$(dirname "${BASH_SOURCE[0]}")/studio_sandbox.sh"
# As root, file modes stop no write. In a user namespace of its own root's files are held to their
# modes like anyone's, so the read-only cases below are real; the namespace's user needs a session
# bus of its own (the display stays the one outside).
if [ "$(id -u)" = 0 ] && [ -z "${SECOND_START_UNSHARED:-}" ] && unshare --user true 2>/dev/null; then
    rm -rf "$work"
    export SECOND_START_UNSHARED=1
    exec env -u XDG_RUNTIME_DIR unshare --user dbus-run-session -- bash "$0" "$@"
fi
trap 'set +e; kill -CONT ${pid:-} 2>/dev/null; kill -TERM ${pid:-} ${second:-} ${other:-} ${notifier:-} 2>/dev/null; wait 2>/dev/null; chmod -R u+w "$work"; rm -rf "$work"' EXIT
data="$XDG_DATA_HOME/Tessarine/Slatehaven"
boards="$data/Boards"
lock="$data/Boards.lock"

"$notifications" > "$work/notifications" &
notifier=$!
windows_of() { xdotool search --name "Slatehaven — by Tessarine" 2>/dev/null | wc -l; }
# Starts the studio ($@ wraps it) and waits for its window and seeded board.
start() {
    "$@" "$studio" > "$work/first.log" 2>&1 &
    pid=$!
    wait_for '[ "$(windows_of)" -ge 1 ]' "$work/first.log"
    wait_for '[ -n "$(ls "$boards" 2>/dev/null)" ]'
}
# The refusal a second start against the studio $pid gives.
refusal() { echo "Slatehaven Studio is already running (process $pid) but does not answer."; }
# Runs a second start ($@ wraps the program) that must be refused within 5 s with the message
# $expected (by default the English refusal), also as a notification.
refused() {
    local status=0 windows message="${expected:-$(refusal)}" notes
    windows="$(windows_of)"
    notes="$(wc -l < "$work/notifications")"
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
    grep -qxF "$message" "$work/second.err" || fail "message: $(cat "$work/second.err")"
    [ "$(wc -l < "$work/notifications")" = $((notes + 1)) ] &&
        [ "$(tail -n 1 "$work/notifications")" = "Slatehaven|Slatehaven Studio|$message" ] ||
        fail "notifications: $(cat "$work/notifications")"
    [ "$(windows_of)" = "$windows" ] || fail "windows: $(windows_of)"
}
# Runs a second start ($@) that no one takes a notification from: it shows the refusal in a
# dialog and ends with status 1 once the dialog is closed.
refused_with_dialog() {
    local status=0 dialog
    "$@" > "$work/second.out" 2> "$work/second.err" &
    second=$!
    wait_for '[ -n "$(xdotool search --name "^Slatehaven Studio$" 2>/dev/null)" ]' "$work/second.err"
    dialog="$(xdotool search --name "^Slatehaven Studio$" | head -n 1)"
    xdotool windowfocus --sync "$dialog" key Return
    wait "$second" || status=$?
    second=
    [ "$status" = 1 ] || fail "the start with a dialog exited $status"
    grep -qxF "$(refusal)" "$work/second.err" || fail "message: $(cat "$work/second.err")"
}
stop() {
    kill -TERM "$pid"
    wait "$pid" || fail "studio exited $? on SIGTERM"
    pid=
}

# On the session bus, the first studio stopped: the forward goes unanswered, and when the studio
# resumes the request its sender gave up on is not carried out.
start env
kill -STOP "$pid"
before="$(cat "$boards"/*)"
refused env "$probe" 'slatehaven://new?title=Retry'
[ "$(cat "$boards"/*)" = "$before" ] || fail "the refused start touched the boards"
expected="Slatehaven Stüdyo zaten çalışıyor (süreç $pid) ama yanıt vermiyor." refused env LANGUAGE=tr "$probe"
kill -CONT "$pid"
# The running studio still takes a forward.
"$studio" slatehaven://new || fail "forward to an answering studio exited $?"
wait_for '[ "$(ls "$boards" | wc -l)" = 2 ]'
sleep 1
! grep -q '"Retry"' "$boards"/* || fail "the refused request made a board after all"

# Without a notification service the refusal is a dialog.
kill -STOP "$pid"
kill -TERM "$notifier"
wait "$notifier" || true
notifier=
refused_with_dialog "$probe"
"$notifications" >> "$work/notifications" &
notifier=$!
kill -CONT "$pid"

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

# Without a session bus the lock alone decides, at once; the refusal, with no bus to notify
# over, is a dialog. (An address that names no socket: with none, the bus library would start a
# bus of its own for the display.)
nobus="DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus"
start env "$nobus"
refused_with_dialog env "$nobus" "$studio"
stop

# Whatever is in the lock file's place: nothing outside the data folder is written, and a second
# start against a stopped first is refused. The read-only cases are real only where modes bind.
mkdir "$work/probe-modes"
chmod 500 "$work/probe-modes"
modes_bind=1
if touch "$work/probe-modes/x" 2>/dev/null; then
    modes_bind=
    echo "SKIP the read-only lock cases: file modes do not stop this user"
fi
outside="$work/outside"
lock_case() {
    local name="$1"
    rm -rf "$lock" "$outside"
    case "$name" in
    "a link to a file") cp /etc/passwd "$outside" && ln -s "$outside" "$lock" ;;
    "a link to a missing path") ln -s "$outside" "$lock" ;;
    "a hard link") echo "hard-linked text" > "$outside" && ln "$outside" "$lock" ;;
    "a folder") mkdir "$lock" ;;
    "a read-only file") echo "old" > "$lock" && chmod 400 "$lock" ;;
    "a read-only data folder") chmod 555 "$data" ;;
    esac
    start env
    case "$name" in
    "a link to a file") cmp -s /etc/passwd "$outside" || fail "$name: the linked file changed" ;;
    "a link to a missing path") [ ! -e "$outside" ] || fail "$name: a file was made outside" ;;
    "a hard link") [ "$(cat "$outside")" = "hard-linked text" ] || fail "$name: the other name's text changed" ;;
    "a folder") [ -d "$lock" ] || fail "$name: the folder went" ;;
    esac
    kill -STOP "$pid"
    refused env "$probe"
    kill -CONT "$pid"
    stop
    chmod 755 "$data"
}
lock_case "a link to a file"
lock_case "a link to a missing path"
lock_case "a hard link"
lock_case "a folder"
if [ -n "$modes_bind" ]; then
    lock_case "a read-only file"
    lock_case "a read-only data folder"
fi
echo "PASS"
