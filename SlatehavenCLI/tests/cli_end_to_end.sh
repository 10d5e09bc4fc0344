#!/usr/bin/env bash
# Drives the built `slatehaven` binary end to end in a throwaway home folder.
set -uo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$work/out"
cd "$work"

failures=0
passes=0
check() { # name, condition...
    local name="$1"; shift
    if "$@"; then passes=$((passes + 1)); else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
# run ARGS...: sets $out, $err, $code
run() {
    out="$("$bin" "$@" 2>"$work/stderr")"; code=$?
    err="$(cat "$work/stderr")"
}
png_size() { # prints "W H" from a PNG's IHDR
    od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'
}

printf 'flowchart TD\nA --> B\n' > flow.mmd
printf 'flowchart TD\nA[Start] --> B{Ok?} -->|yes| C((Done))\n' > "$HOME/decide.mmd"

# Usage, help and unknown commands.
run; check "no arguments prints the banner" test $code -eq 0 -a -z "$err"
check "banner title" grep -q "^slatehaven — " <<<"$out"
check "banner render line stands alone" grep -qE "^ {60}Headless render Mermaid/JSON/Editable-SVG to SVG/PNG/PDF$" <<<"$out"
check "banner column" grep -qE "^  slatehaven boards \[--json\] {32}List saved boards with node/edge/frame counts$" <<<"$out"
run --json; check "--json alone is an unknown command" test $code -eq 2 -a "$err" = "ERROR: Unknown command '--json'."
run BOARDS; check "command words are case-sensitive" test $code -eq 2 -a "$err" = "ERROR: Unknown command 'BOARDS'."
run help --json; check "help ignores --json" grep -q "^USAGE:$" <<<"$out"

# Version.
run version; check "version text" test "$out" = "slatehaven 1.1.0 (build 0)" -a $code -eq 0
run -v anything else; check "-v ignores the rest" test "$out" = "slatehaven 1.1.0 (build 0)"
run version --json
expected='{
  "app" : "Slatehaven",
  "build" : "0",
  "ok" : true,
  "summary" : "slatehaven 1.1.0 (build 0)",
  "version" : "1.1.0"
}'
check "version JSON" test "$out" = "$expected"

# Listing.
run boards; check "no boards yet" test "$out" = "No saved Slatehaven boards yet." -a $code -eq 0
run boards --json
check "no boards JSON" test "$out" = $'{\n  "boards" : [],\n  "count" : 0,\n  "ok" : true\n}'
run templates
check "templates text" test "$(sed -n 2p <<<"$out")" = "  • microservices: Microservices Architecture"
check "templates count" test "$(wc -l <<<"$out")" -eq 6
run templates --json
check "templates JSON" grep -q '"titleTR" : "Veritabanı ER Şeması"' <<<"$out"
check "templates JSON count" grep -q '"count" : 5' <<<"$out"

# Render: each input kind to each format.
run render flow.mmd --out out/flow.svg
check "render SVG text line" test "$out" = "✅ Rendered SVG ($(stat -c %s out/flow.svg) bytes, 2 nodes, 1 edges) -> $work/out/flow.svg"
check "SVG has the scene" grep -q 'id="slatehaven-scene"' out/flow.svg
check "SVG title is the file name" grep -q '<title>flow</title>' out/flow.svg
run render flow.mmd --out out/flow.PNG --scale 1
check "render PNG" test $code -eq 0 -a -s out/flow.PNG
check "PNG header" test "$(head -c 8 out/flow.PNG | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a"
run render flow.mmd --out out/flow4.png --scale 10
w1=$(png_size out/flow.PNG | cut -d' ' -f1); w4=$(png_size out/flow4.png | cut -d' ' -f1)
check "scale 10 renders at 4" test "$w4" -eq $((w1 * 4))
run render flow.mmd --out out/flow-neg.png --scale -3
check "scale -3 renders at 1" test "$(png_size out/flow-neg.png | cut -d' ' -f1)" -eq "$w1"
run render flow.mmd --out out/flow-abc.png --scale abc
check "scale abc renders at 2" test "$(png_size out/flow-abc.png | cut -d' ' -f1)" -eq $((w1 * 2))
run render flow.mmd --out out/flow.pdf --json
check "render PDF JSON" grep -q '"format" : "pdf"' <<<"$out"
check "PDF embeds no scene" grep -q '"embeddedScene" : false' <<<"$out"
if command -v pdfinfo >/dev/null; then
    check "PDF is one page of the SVG's size" test "$(pdfinfo out/flow.pdf | awk '/^Pages:/{print $2}')" = 1
    svg_w=$(grep -o 'width="[0-9]*"' out/flow.svg | head -1 | tr -dc 0-9)
    check "PDF page width" grep -q "Page size: *$svg_w x" <(pdfinfo out/flow.pdf)
fi
run render out/flow.svg --out out/again.svg --json
check "editable SVG renders" grep -q '"nodes" : 2' <<<"$out"
check "output path is escaped" grep -q '"output" : "\\/' <<<"$out"
run render "~/decide.mmd" --out out/decide.svg --no-embed --json
check "tilde path and --no-embed" grep -q '"embeddedScene" : false' <<<"$out"
check "--no-embed leaves the scene out" test "$(grep -c slatehaven-scene out/decide.svg)" -eq 0

# Mermaid round trip through an editable SVG.
run mermaid out/flow.svg
check "mermaid from SVG" test "$out" = $'flowchart TD\n    A(["A"])\n    B(["B"])\n    A --> B'
run mermaid out/flow.svg --kind mindmap
check "mermaid --kind mindmap" grep -q "^mindmap" <<<"$out"
run mermaid out/flow.svg --kind Mindmap
check "unknown kind falls back" grep -q "^flowchart TD" <<<"$out"

# Bad input: error line, exit code, no file written.
run render missing.mmd --out out/missing.svg
check "missing input" test $code -eq 1 -a ! -e out/missing.svg
check "missing input message" grep -q "^ERROR: " <<<"$err"
check "nothing on stdout on failure" test -z "$out"
echo '{"id": 1}' > bad.json
run render bad.json --out out/bad.svg --json
check "undecodable JSON" test $code -eq 1 -a ! -e out/bad.svg -a -z "$out"
"$bin" render flow.mmd --out out/plain.svg --no-embed >/dev/null
run render out/plain.svg --out out/plain2.svg
check "SVG without a scene" test $code -eq 1 -a ! -e out/plain2.svg
run render flow.mmd --out out/flow.jpeg
check "unsupported extension" test $code -eq 2 -a "$err" = "ERROR: Unsupported output extension '.jpeg'. Use .svg, .png, or .pdf." -a ! -e out/flow.jpeg
run render flow.mmd --out out/noext
check "no extension" test "$err" = "ERROR: Unsupported output extension '.'. Use .svg, .png, or .pdf."
run render missing.mmd --out out/x.jpeg
check "read failure wins over the extension" test $code -eq 1
run render flow.mmd --out nowhere/flow.svg
check "folder that does not exist" test $code -eq 1 -a ! -e nowhere
run render flow.mmd
check "render usage" test $code -eq 2 -a "$err" = "ERROR: Usage: slatehaven render <input.mmd|.slatehaven.json|.svg> --out <out.svg|.png|.pdf> [--scale 2] [--no-bg] [--no-embed] [--json]"
run render flow.mmd --out ""
check "empty --out is a usage error" test $code -eq 2
run mermaid
check "mermaid usage" test $code -eq 2 -a "$err" = "ERROR: Usage: slatehaven mermaid <input.slatehaven.json|.svg> [--kind flowchartTD|flowchartLR|mindmap|erDiagram|sequenceDiagram|stateDiagram]"
bad_name=$'out/bad-\xff.svg'
run render flow.mmd --out "$bad_name" --json
check "JSON that cannot carry the path fails" test $code -eq 1 -a -z "$out" -a ! -e "$bad_name"
check "JSON encoding failure message" grep -q "^ERROR: Could not encode the JSON output" <<<"$err"
python3 - "$work/out/flow.svg" "$work/huge.slatehaven.json" <<'PY'
import base64, json, re, sys
svg = open(sys.argv[1]).read()
board = json.loads(base64.b64decode(re.search(r'<metadata id="slatehaven-scene">([^<]*)</metadata>', svg).group(1)))
board["nodes"][0]["frame"].update(width=40000, height=30000)
open(sys.argv[2], "w").write(json.dumps(board))
PY
run render huge.slatehaven.json --out out/huge.png --scale 2
check "picture beyond 2^32 bytes of pixels" test $code -eq 1 -a "$err" = "ERROR: Failed to allocate bitmap image surface." -a ! -e out/huge.png
run boards --json
check "no stray files" test -z "$(find out -name '.*tmp*')"

# Boards saved by the app, and the doctor.
boards="$XDG_DATA_HOME/Tessarine/Slatehaven/Boards"
mkdir -p "$boards"
"$bin" render flow.mmd --out out/for-board.svg >/dev/null
python3 - "$work/out/for-board.svg" "$boards" <<'PY'
import base64, json, re, sys
svg = open(sys.argv[1]).read()
scene = re.search(r'<metadata id="slatehaven-scene">([^<]*)</metadata>', svg).group(1)
board = json.loads(base64.b64decode(scene))
board["id"] = "0A1B2C3D-0000-4000-8000-000000000001"
board["title"] = "Saved flow"
open(sys.argv[2] + "/" + board["id"] + ".slatehaven.json", "w").write(json.dumps(board))
open(sys.argv[2] + "/broken.json", "w").write("{")
PY
run boards
check "boards text" test "$(sed -n 2p <<<"$out")" = "  • Saved flow (0A1B2C3D) — 2 nodes, 1 edges, 0 frames"
run boards --json
check "boards JSON" grep -q '"count" : 1' <<<"$out"
run doctor
check "doctor text" grep -qE "^Slatehaven Doctor: (HEALTHY|WARNING|CRITICAL) \([0-9]+/100, 2 checks\)$" <<<"$out"
check "doctor exits 0" test $code -eq 0
run doctor "$work/none.mmd" --json
check "doctor missing target" grep -q '"severity" : "critical"' <<<"$out"
check "doctor missing target exits 0" test $code -eq 0
check "doctor missing target score" grep -q '"score" : 70' <<<"$out"
run doctor flow.mmd
check "doctor healthy target" grep -q "^Slatehaven Doctor: HEALTHY (100/100, 3 checks)$" <<<"$out"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
