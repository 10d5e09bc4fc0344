#!/usr/bin/env bash
# The studio's tray icon against a tray host of the test's own on a private session bus: the icon
# registers with its tooltip, answers Activate, and SIGTERM still ends the studio cleanly.
# Usage: studio_tray.sh <slatehaven-studio> <fake-status-watcher>
set -euo pipefail
studio="$(realpath "$1")"
watcher="$(realpath "$2")"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
work="$(mktemp -d)"
trap 'kill -TERM ${pid:-} ${watcher_pid:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
       XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb
mkdir -p "$HOME"

fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() {
    for _ in $(seq 100); do
        if eval "$1"; then return 0; fi
        sleep 0.1
    done
    fail "timed out: $1"
}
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
