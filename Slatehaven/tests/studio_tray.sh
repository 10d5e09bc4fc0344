#!/usr/bin/env bash
# The studio's tray icon against a tray host of the test's own on a private session bus: the icon
# registers with its tooltip, answers Activate, and SIGTERM still ends the studio cleanly.
# Usage: studio_tray.sh <slatehaven-studio> <fake-status-watcher>
set -euo pipefail
studio="$(realpath "$1")"
watcher="$(realpath "$2")"
source "$(dirname "${BASH_SOURCE[0]}")/studio_sandbox.sh"
trap 'kill -TERM ${pid:-} ${watcher_pid:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
item() {
    timeout 5 gdbus call --session --dest "$service" --object-path /StatusNotifierItem "$@"
}

"$watcher" > "$work/items" &
watcher_pid=$!
wait_for 'gdbus introspect --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher >/dev/null 2>&1'
"$studio" > "$work/studio.log" 2>&1 &
pid=$!
wait_for '[ -s "$work/items" ]'
service="$(head -1 "$work/items")"

tooltip="$(item --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip)"
echo "$tooltip" | grep -q "Slatehaven · Microservices Architecture (1 boards)" || fail "tooltip: $tooltip"

item --method org.kde.StatusNotifierItem.Activate 10 10 >/dev/null || fail "Activate not answered"

kill -TERM "$pid"
wait "$pid" || fail "studio exited $? on SIGTERM"
pid=
echo "studio tray: ok"
