#!/usr/bin/env bash
# The real studio on a virtual 1920 x 1080 display and its own session bus, in temporary HOME and
# XDG folders: first start, a second launch forwarding a URL and a board file, a suite command,
# a keyboard edit killed with SIGTERM at once, and the window frame kept between launches.
# Usage: studio_end_to_end.sh <slatehaven-studio> <vorn-suite-probe>
set -euo pipefail
studio="$(realpath "$1")"
probe="$(realpath "$2")"
source "$(dirname "${BASH_SOURCE[0]}")/studio_sandbox.sh"
trap 'kill -TERM "${pid:-0}" 2>/dev/null && wait "${pid:-0}" 2>/dev/null; rm -rf "$work"' EXIT
boards="$XDG_DATA_HOME/Tessarine/Slatehaven/Boards"
tile="$XDG_DATA_HOME/Tessarine/SuiteTelemetry/LiveTiles/slatehaven.json"

owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:com.tessarine.slatehaven 2>/dev/null | grep -q "boolean true"
}
window_id() { xdotool search --name "Slatehaven — by Tessarine" 2>/dev/null | head -1; }
# The board titles on disk, one a line.
titles() {
    python3 -c 'import json,sys
for p in sys.argv[1:]:
    try: print(json.load(open(p))["title"])
    except Exception: pass' "$boards"/*.slatehaven.json
}
titled() { titles | grep -qx "$1"; }
board_count() { find "$boards" -name '*.slatehaven.json' | wc -l; }
start() {
    "$studio" > "$work/studio.log" 2>&1 &
    pid=$!
    wait_for owned
    wait_for '[ -n "$(window_id)" ]'
}

start
geometry="$(xdotool getwindowgeometry "$(window_id)")"
echo "$geometry" | grep -q "Geometry: 1380x860" || fail "window size: $geometry"
echo "$geometry" | grep -q "Position: 270,110" || fail "window not centred: $geometry"
titled "Microservices Architecture" || fail "no seeded board"

"$studio" slatehaven://template/mindmap || fail "second launch exited $?"
wait_for 'titled "Product Mind Map"'
# Only this script's children count: other sessions may run a studio of their own.
[ "$(pgrep -c -P $$ -x slatehaven-stud)" = 1 ] || fail "more than one studio process"

original="$(grep -l '"title" : "Product Mind Map"' "$boards"/*.slatehaven.json | head -1)"
cp "$original" "$work/shared.slatehaven.json"
before="$(board_count)"
(cd "$work" && "$studio" shared.slatehaven.json) || fail "forwarding a file failed"
wait_for '[ "$(board_count)" -gt "$before" ]'

# With no installed handler the studio registers itself for the scheme soon after launch: a
# link opened from a terminal then reaches the running studio.
wait_for 'grep -qx "x-scheme-handler/slatehaven=com.tessarine.slatehaven.desktop" "$XDG_CONFIG_HOME/mimeapps.list" 2>/dev/null'
grep -qxF "Exec=$studio %U" "$XDG_DATA_HOME/applications/com.tessarine.slatehaven.desktop" ||
    fail "own entry does not name the studio"
before="$(board_count)"
XDG_CURRENT_DESKTOP=X-Generic xdg-open 'slatehaven://new' || fail "xdg-open failed"
wait_for '[ "$(board_count)" -gt "$before" ]'

"$probe" send --from Kelvane --to Slatehaven --kind canvasNewBoard --payload erd >/dev/null
wait_for 'titled "Database ER Schema"'

erd="$(grep -l '"title" : "Database ER Schema"' "$boards"/*.slatehaven.json | head -1)"
positions() { python3 -c 'import json,sys; print([n["frame"] for n in json.load(open(sys.argv[1]))["nodes"]])' "$erd"; }
laid_before="$(positions)"
xdotool windowactivate --sync "$(window_id)" 2>/dev/null || true
xdotool windowmove "$(window_id)" 100 80
sleep 0.3
xdotool key --window "$(window_id)" ctrl+shift+l
kill -TERM "$pid"
wait "$pid" || fail "studio exited $? on SIGTERM"
[ ! -e "$tile" ] || fail "live tile left behind"
[ "$(positions)" != "$laid_before" ] || fail "the layout made just before SIGTERM was not written"

start
moved="$(xdotool getwindowgeometry "$(window_id)")"
echo "$moved" | grep -q "Position: 270,110" && fail "moved window came back centred"
kill -TERM "$pid"
wait "$pid" || fail "second run exited $?"
echo "studio end-to-end: ok"
