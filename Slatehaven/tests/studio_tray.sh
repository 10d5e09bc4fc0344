#!/usr/bin/env bash
# The studio's tray icon against a tray host of the test's own on a private session bus: the icon
# registers with its tooltip, Activate opens the popover and a second Activate closes it, SIGTERM
# ends the studio cleanly; then, in Turkish and started in the tray only, no window shows until the
# tray menu's open item is clicked.
# Usage: studio_tray.sh <slatehaven-studio> <fake-status-watcher>
set -euo pipefail
studio="$(realpath "$1")"
watcher="$(realpath "$2")"
source "$(dirname "${BASH_SOURCE[0]}")/studio_sandbox.sh"
trap 'kill -TERM ${pid:-} ${watcher_pid:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
call() {
    local path="$1"
    shift
    timeout 5 gdbus call --session --dest "$service" --object-path "$path" "$@"
}
# Whether a visible window of the studio has exactly this title (xdotool's --name matches more).
shown() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ] && return 0
    done
    return 1
}
window_shown() { shown "Slatehaven — by Tessarine"; }
# The popover is the studio's other top-level window, titled with the application name.
popover_shown() { shown "Slatehaven"; }
# Starts the studio and waits for its icon to register; $service is the icon's bus name.
start() {
    local registered
    registered="$(wc -l < "$work/items")"
    "$@" "$studio" > "$work/studio.log" 2>&1 &
    pid=$!
    wait_for '[ "$(wc -l < "$work/items")" -gt "$registered" ]'
    service="$(tail -1 "$work/items")"
}
stop() {
    kill -TERM "$pid"
    wait "$pid" || fail "studio exited $? on SIGTERM"
    pid=
}
tooltip() { call /StatusNotifierItem --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip; }
activate() { call /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate 10 10 >/dev/null; }
# Clicks the tray menu item of that label, as a tray host does: AboutToShow, GetLayout, Event.
click_menu_item() {
    call /MenuBar --method com.canonical.dbusmenu.AboutToShow 0 >/dev/null
    local id
    id="$(call /MenuBar --method com.canonical.dbusmenu.GetLayout -- 0 -1 '["label"]' |
          grep -oP "\(\d+(?=, \{[^}]*'label': <'\Q$1\E'>)" | tr -d '(' | head -1)"
    [ -n "$id" ] || fail "no tray menu item \"$1\""
    call /MenuBar --method com.canonical.dbusmenu.Event -- "$id" clicked '<0>' 0 >/dev/null
}

"$watcher" > "$work/items" &
watcher_pid=$!
wait_for 'gdbus introspect --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher >/dev/null 2>&1'

start env
tooltip | grep -q "Slatehaven · Microservices Architecture (1 boards)" || fail "tooltip: $(tooltip)"
wait_for window_shown
activate
wait_for popover_shown
activate
wait_for '! popover_shown'
window_shown || fail "closing the popover hid the window"
stop

settings="$XDG_DATA_HOME/Tessarine/Slatehaven/settings.json"
printf '%s\n' '{"defaultGridStyle": "dots", "defaultTheme": "deepSeaGlass", "snapEnabled": true,' \
    '"snapTolerance": 8, "hideDockIcon": false, "startInMenuBarOnly": true}' > "$settings"
start env LANGUAGE=tr LANG=tr_TR.UTF-8
tooltip | grep -q "Slatehaven · Microservices Architecture (1 pano)" || fail "Turkish tooltip: $(tooltip)"
sleep 1
window_shown && fail "the window opened although the studio starts in the tray only"
click_menu_item "Slatehaven Stüdyoyu Aç"
wait_for window_shown
stop
echo "studio tray: ok"
