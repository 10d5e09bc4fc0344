#!/usr/bin/env bash
# A new user's walk through the real studio on a virtual 1920 x 1080 display with its own session
# bus, in temporary HOME and XDG folders, driven by xdotool: a board from a template, a blank
# board with two shapes and a connector, undo, a board from Mermaid on the clipboard, SVG, PNG 2×
# and PDF through the save dialog, quit, and a relaunch that keeps every board.
# Usage: studio_walkthrough.sh <slatehaven-studio> <slatehaven>   (SHOTS=<dir> keeps screenshots)
set -euo pipefail
studio="$(realpath "$1")"
cli="$(realpath "$2")"
source "$(dirname "${BASH_SOURCE[0]}")/studio_sandbox.sh"
trap 'kill -TERM "${pid:-0}" 2>/dev/null && wait "${pid:-0}" 2>/dev/null; rm -rf "$work"' EXIT
boards="$XDG_DATA_HOME/Tessarine/Slatehaven/Boards"
out="$work/out"
mkdir -p "$out"

shot() { if [ -n "${SHOTS:-}" ]; then import -window root "$SHOTS/$1.png"; fi; }
window_id() { xdotool search --name "Slatehaven — by Tessarine" 2>/dev/null | head -1; }
# What the stored boards hold, one line per board: title, nodes, edges, routings.
summary() {
    python3 - "$boards" <<'PY'
import json, pathlib, sys
for p in sorted(pathlib.Path(sys.argv[1]).glob("*.slatehaven.json")):
    b = json.loads(p.read_text())
    routes = ",".join(e.get("routing", "") for e in b.get("edges", []))
    print(f'{b["title"]}|{len(b.get("nodes", []))}|{len(b.get("edges", []))}|{routes}')
PY
}
# Whether a stored board matches the pattern (read whole, so the reader never sees a closed pipe).
stored() { grep -q "$1" <<< "$(summary)"; }
board_count() { find "$boards" -name '*.slatehaven.json' | wc -l; }
start() {
    "$studio" > "$work/studio.log" 2>&1 &
    pid=$!
    wait_for '[ -n "$(window_id)" ]'
    sleep 0.5
    origin="$(xdotool getwindowgeometry "$(window_id)" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')"
    read -r wx wy <<< "$origin"
}
# Points are window coordinates of the 1380 x 860 window.
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; sleep 0.3; }
drag() {
    xdotool mousemove $((wx + $1)) $((wy + $2)) mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((wx + $1 + ($3 - $1) * step / 8)) $((wy + $2 + ($4 - $2) * step / 8))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.3
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
# With no window manager nobody gives the focus back when a dialog closes.
focus_studio() { xdotool windowfocus --sync "$(window_id)"; sleep 0.2; }
# Opens the palette's export menu, takes its entry `n` (separators skipped) and saves as $1.
export_as() {
    click "$export_x" "$export_y"
    for _ in $(seq "$2"); do key Down; done
    key Return
    wait_for 'xdotool search --name "Save" >/dev/null 2>&1 || xdotool search --name "Kaydet" >/dev/null 2>&1'
    sleep 0.5
    key ctrl+a
    xdotool type --delay 20 "$1"
    key Return
    wait_for "[ -s '$1' ]"
    focus_studio
}

start
[ "$(board_count)" = 1 ] || fail "first start: $(board_count) boards"
shot 01-start

# Templates → Product Mind Map: a new board file.
click 201 82
shot 02-templates
click 120 261
wait_for 'stored "^Product Mind Map|"'
[ "$(board_count)" = 2 ] || fail "template: $(board_count) boards"
shot 03-mindmap

# From here on the last-action banner sits under the header and moves the work area down.
banner=24
export_x=993
export_y=$((85 + banner))
p1x=480; p2x=820; py=$((420 + banner))

# A blank board; a rectangle, another, and a connector dragged between them.
key ctrl+n
wait_for '[ "$(board_count)" = 3 ]'
key r
click "$p1x" "$py"
key r
click "$p2x" "$py"
key l
drag "$p1x" "$py" "$p2x" "$py"
shot 04-connected
wait_for 'stored "^Untitled Board 3|2|1|curved$"'

key ctrl+z
wait_for 'stored "^Untitled Board 3|2|0|$"'

# Mermaid text on the clipboard becomes a board of its own, in the same second as the undo: the
# relaunch must still open it, the board written last.
printf 'flowchart TD\n    A[Start] --> B[Finish]\n' | xclip -selection clipboard
key ctrl+shift+n
wait_for 'stored "^Clipboard Mermaid|2|1|"'
shot 05-mermaid

export_as "$out/board.svg" 1
xmllint --noout "$out/board.svg" || fail "SVG is not well-formed"
"$cli" mermaid "$out/board.svg" | grep -q "Finish" || fail "SVG scene not read back"

export_as "$out/board@2x.png" 4
python3 - "$out/board@2x.png" <<'PY' || fail "PNG header"
import struct, sys
data = open(sys.argv[1], "rb").read(32)
assert data[:8] == b"\x89PNG\r\n\x1a\n", "signature"
width, height = struct.unpack(">II", data[16:24])
assert width > 200 and height > 200, (width, height)
print(f"PNG {width} x {height}")
PY

export_as "$out/board.pdf" 7
pdfinfo "$out/board.pdf" | grep -q "^Pages: *1$" || fail "PDF is not one page"
shot 06-exported

# Quit and start again: every board kept, the one left active comes back.
before="$(summary)"
focus_studio
key ctrl+q
wait_for "! kill -0 $pid 2>/dev/null"
wait "$pid" || fail "quit exited $?"
pid=
start
[ "$(summary)" = "$before" ] || fail "boards changed over the relaunch"
shot 07-relaunched
tile="$XDG_DATA_HOME/Tessarine/SuiteTelemetry/LiveTiles/slatehaven.json"
for _ in $(seq 100); do grep -q 'Clipboard Mermaid' "$tile" 2>/dev/null && break; sleep 0.1; done
grep -q 'Clipboard Mermaid' "$tile" || fail "active board after relaunch: $(cat "$tile" 2>&1)"
echo "walkthrough passed"
