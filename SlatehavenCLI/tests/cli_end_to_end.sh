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

# Version: the build is the newest release-log record's.
build="$(python3 -c 'import json,sys
print([r for r in map(json.loads, filter(str.strip, open(sys.argv[1]))) if r["app"] == "Slatehaven"][-1]["toBuild"])' \
    "$(dirname "$0")/../../Slatehaven/Resources/release-log.jsonl")"
run version; check "version text" test "$out" = "slatehaven 1.1.0 (build $build)" -a $code -eq 0
run -v anything else; check "-v ignores the rest" test "$out" = "slatehaven 1.1.0 (build $build)"
run version --json
expected='{
  "app" : "Slatehaven",
  "build" : "'$build'",
  "ok" : true,
  "summary" : "slatehaven 1.1.0 (build '$build')",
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
run mermaid out/plain.svg
check "mermaid of an SVG without a scene says so" test $code -eq 1 -a "$err" = "ERROR: The file “plain.svg” holds no embedded board: it was exported without one."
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
# broken.json is left out of the list, and the doctor names it.
check "doctor text" grep -qE "^Slatehaven Doctor: WARNING \(90/100, 3 checks\)$" <<<"$out"
check "doctor names an unreadable board file" grep -qF '  [WARNING] saved_board_files: 1 file(s) in the saved boards folder could not be read (broken.json: not a valid board: ' <<<"$out"
check "doctor exits 0" test $code -eq 0
# Under a Turkish interface too, the whole report is in English, as text and as JSON.
english="$out"
LANGUAGE=tr run doctor
check "a Turkish interface gets the same text" test "$out" = "$english"
LANGUAGE=en run doctor --json
english="$out"
LANGUAGE=tr run doctor --json
check "and the same JSON" test "$out" = "$english"
rm "$boards/broken.json"
run doctor "$work/none.mmd" --json
check "doctor missing target" grep -q '"severity" : "critical"' <<<"$out"
check "doctor missing target exits 0" test $code -eq 0
check "doctor missing target score" grep -q '"score" : 70' <<<"$out"
run doctor flow.mmd
check "doctor healthy target" grep -q "^Slatehaven Doctor: HEALTHY (100/100, 3 checks)$" <<<"$out"

# Faults under bad input: nothing lost, nothing hangs, every error says why.
python3 - "$work" <<'PY'
import base64, copy, json, math, re, sys
work = sys.argv[1]
svg = open(work + "/out/flow.svg").read()
template = json.loads(base64.b64decode(re.search(r'<metadata id="slatehaven-scene">([^<]*)</metadata>', svg).group(1)))
open(work + "/chain.mmd", "w").write("flowchart TD\n" + "".join(f"n{i}[Node number {i}] --> n{i + 1}\n" for i in range(2000)))
a = " & ".join(f"a{i}" for i in range(1, 3001))
b = " & ".join(f"b{i}" for i in range(1, 3001))
open(work + "/group.mmd", "w").write(f"flowchart LR\n{a} --> {b}\n")
open(work + "/wide.mmd", "w").write("flowchart TD\n" + "".join(
    " --> ".join(f"c{c}n{i}[Chain {c} step {i}]" for i in range(30)) + "\n" for c in range(30)))
def board(nodes, title="Board"):
    result = copy.deepcopy(template)
    result.update(title=title, nodes=nodes, edges=[])
    return result
def node(i, kind="roundedRect", frame=(80, 80, 176, 76), title="A", points=()):
    result = copy.deepcopy(template["nodes"][0])
    result.update(id=f"0A1B2C3D-0000-4000-8000-{i:012X}", kind=kind, title=title,
                  frame={"x": frame[0], "y": frame[1], "width": frame[2], "height": frame[3]},
                  points=[{"x": x, "y": y} for x, y in points])
    return result
huge = copy.deepcopy(template)
huge["nodes"][0]["frame"] = {"x": 1e308, "y": 1e308, "width": 1e308, "height": 1e308}
json.dump(huge, open(work + "/huge.json", "w"))
json.dump(board([node(1, title="x" * 10_000_000)]), open(work + "/title.json", "w"))
n = 1_000_000
pts = [(round(0.5 + 0.5 * math.sin(3 * t), 5), round(0.5 + 0.5 * math.sin(4 * t + 0.5), 5))
       for t in (200.0 * i / n for i in range(n))]
json.dump(board([node(2, kind="freehandPath", frame=(0, 0, 2000, 1500), title="", points=pts)]),
          open(work + "/stroke.json", "w"))
json.dump(board([node(1)], title="t" * 30_000_000), open(work + "/long-title.json", "w"))
open(work + "/unterminated.json", "w").write('{"id": "' + "x" * 1_000_000 + "\x1b\x01")
PY

# Standard output that cannot be written fails the run, for every command and for --json.
for args in "mermaid chain.mmd" "version" "boards --json" "templates" "render flow.mmd --out out/stdout-full.svg --json"; do
    "$bin" $args >/dev/full 2>"$work/stderr"; code=$?
    check "$args onto /dev/full exits 1" test $code -eq 1
    check "$args onto /dev/full says why" grep -q "^ERROR: Couldn’t write to standard output: No space left on device.$" "$work/stderr"
done
ln -s /dev/full out/full.svg
run render flow.mmd --out out/full.svg
check "--out through a link to /dev/full is refused" test $code -eq 1 -a -c /dev/full -a -L out/full.svg
check "--out through a link to /dev/full says why" grep -q "it is not a regular file$" <<<"$err"
rm out/full.svg
mkdir -p small
if unshare -rm mount -t tmpfs -o size=48k tmpfs small 2>/dev/null; then
    unshare -rm bash -c '
        mount -t tmpfs -o size=48k tmpfs "$1" || exit 1
        "$2" mermaid chain.mmd >"$1/out.txt" 2>full-stdout.err; echo $? >full-stdout.code
        rm -f "$1/out.txt"
        head -c 40000 /dev/zero >"$1/filler"
        "$2" render chain.mmd --out "$1/chain.svg" >/dev/null 2>full-out.err; echo $? >full-out.code
        ls -A "$1" >full-left' _ "$work/small" "$bin"
    check "full tmpfs as standard output exits 1" test "$(cat full-stdout.code)" = 1
    check "full tmpfs as standard output says why" grep -q "No space left on device" full-stdout.err
    check "full tmpfs as --out exits 1" test "$(cat full-out.code)" = 1
    check "full tmpfs as --out says why" grep -q "^ERROR: The file “chain.svg” couldn’t be saved: .*No space left on device$" full-out.err
    check "full tmpfs keeps no partial file" test "$(cat full-left)" = "filler"
else
    echo "note: no tmpfs can be mounted in a user namespace here, the full-tmpfs cases are skipped"
fi

# Raster text and strokes that once took minutes finish (their timings live in bench_raster).
for format in png pdf; do
    run render title.json --out "out/title.$format"
    check "10 MB title to $format" test $code -eq 0 -a -s "out/title.$format"
    run render stroke.json --out "out/stroke.$format" --scale 1
    check "1,000,000-point stroke to $format" test $code -eq 0 -a -s "out/stroke.$format"
done

# Inputs read to their end, byte-order marks skipped, large editable SVGs read back.
ln -s /proc/cpuinfo cpuinfo.mmd
run render cpuinfo.mmd --out out/cpuinfo.svg --json
check "a link to /proc/cpuinfo reads its text" test $code -eq 0 -a "$(grep -c '"nodes" : 0' <<<"$out")" -eq 0
printf '\xef\xbb\xbfflowchart LR\nA --> B\n' >bom.mmd
run mermaid bom.mmd
check "a byte-order mark is skipped" test "$out" = $'flowchart LR\n    A(["A"])\n    B(["B"])\n    A --> B'
{ printf '\xef\xbb\xbf'; cat "$boards/0A1B2C3D-0000-4000-8000-000000000001.slatehaven.json"; } >bom.json
run render bom.json --out out/bom.svg
check "a byte-order mark before board JSON is skipped" test $code -eq 0
run render long-title.json --out out/long-title.svg
check "a 70 MB editable SVG is written" test $code -eq 0 -a "$(stat -c %s out/long-title.svg)" -gt $((64 * 1024 * 1024))
run render out/long-title.svg --out out/long-title-again.svg --no-embed
check "and read back" test $code -eq 0 -a -s out/long-title-again.svg
rm -f out/long-title.svg out/long-title-again.svg
truncate -s 65M large.mmd
truncate -s 1025M large.json
truncate -s 1025M large.svg
run render large.mmd --out out/large.svg
check "size limit of Mermaid" test "$err" = "ERROR: The file “large.mmd” couldn’t be opened because it is larger than the limit of 64 MiB."
run render large.json --out out/large.svg
check "size limit of JSON" test "$err" = "ERROR: The file “large.json” couldn’t be opened because it is larger than the limit of 1 GiB."
run render large.svg --out out/large2.svg
check "size limit of SVG" test "$err" = "ERROR: The file “large.svg” couldn’t be opened because it is larger than the limit of 1 GiB."

# Geometry without an SVG form.
run render huge.json --out out/huge.svg
check "1e308 frame fails" test $code -eq 1 -a ! -e out/huge.svg
check "1e308 frame message" test "$err" = "ERROR: The board's geometry is too large to export."
LANGUAGE=tr run render huge.json --out out/huge.svg
check "1e308 frame message in Turkish" test "$err" = "ERROR: Panonun geometrisi dışa aktarılamayacak kadar büyük."

# A file name that is not UTF-8 still gives an editable SVG.
cp flow.mmd $'named-\xff.mmd'
run render $'named-\xff.mmd' --out out/named.svg
check "non-UTF-8 file name keeps the scene" grep -q 'id="slatehaven-scene"' out/named.svg
check "non-UTF-8 file name title" grep -q "<title>named-�</title>" out/named.svg
check "no warning when the scene went in" test -z "$err"

# Lines a reader cannot use are named, not lost in silence: on standard error in text mode and
# for the mermaid command, in the report in JSON mode.
printf 'stateDiagram-v2\n    stateId\n' > lone.mmd
printf 'erDiagram\nA ||--o{ B : has\nid1||--||id2 : label\n' > partial.mmd
run render lone.mmd --out out/lone.svg
check "empty board warns" test $code -eq 0 -a "$err" = "WARNING: Skipped unrecognized line: stateId"
run render partial.mmd --out out/partial.svg --json
check "JSON report lists the warnings" grep -q '"warnings" : \[ *"Skipped unrecognized line: id1||--||id2 : label" *\]' <<<"$(tr -d '\n' <<<"$out")"
check "JSON mode keeps standard error quiet" test -z "$err"
run render flow.mmd --out out/flow2.svg --json
check "JSON report without warnings" grep -q '"warnings" : \[\]' <<<"$out"
run mermaid lone.mmd --json
check "mermaid command warns" test $code -eq 0 -a "$err" = "WARNING: Skipped unrecognized line: stateId" -a "$out" = "flowchart TD"
{ echo "flowchart TD"; for i in $(seq 1 25); do echo "-->"; done; } > noisy.mmd
run render noisy.mmd --out out/noisy.svg
check "long warning lists are cut" test "$(wc -l <<<"$err")" -eq 21 -a "$(tail -1 <<<"$err")" = "WARNING: ... and 5 more."

# "&" groups stop multiplying at a million edges.
edges=$("$bin" mermaid group.mmd 2>"$work/stderr" | grep -c -- '-->')
check "3000 x 3000 group holds at most 1,000,000 edges" test "$edges" -eq 1000000
check "3000 x 3000 group warns once" test "$(grep -c '^WARNING: Stopped expanding "&" groups at 1,000,000 edges' "$work/stderr")" -eq 1

# Temporary files: short names, and none left by a signal.
long_name="out/$(printf 'n%.0s' {1..251}).svg"
run render flow.mmd --out "$long_name"
check "255-byte output name" test $code -eq 0 -a -s "$long_name"
printf 'old picture' >out/term.png
caught=0
for attempt in 1 2 3 4 5 6 7 8; do
    "$bin" render wide.mmd --out out/term.png --scale 1 >/dev/null 2>&1 &
    pid=$!
    while kill -0 $pid 2>/dev/null; do
        if compgen -G "out/.*" >/dev/null; then kill -TERM $pid; caught=1; break; fi
    done
    wait $pid
    [[ $caught -eq 1 ]] && break
    printf 'old picture' >out/term.png
done
if [[ $caught -eq 1 ]]; then
    check "SIGTERM mid-write leaves no temporary file" test -z "$(ls -A out | grep '^\.')"
    check "SIGTERM mid-write keeps a whole file" test "$(cat out/term.png)" = "old picture" -o "$(tail -c 8 out/term.png | od -An -tx1 | tr -d ' \n')" = "49454e44ae426082"
else
    echo "note: the write was never caught in progress; the SIGTERM case is skipped"
fi

# Output links, special files and modes.
printf 'old' >out/real.svg
ln -s real.svg out/link.svg
run render flow.mmd --out out/link.svg
check "a link as output stays a link" test -L out/link.svg
check "and the file it names is replaced" grep -q 'id="slatehaven-scene"' out/real.svg
printf 'old' >out/setuid.svg
chmod 4755 out/setuid.svg
run render flow.mmd --out out/setuid.svg
check "set-user-id is dropped" test "$(stat -c %a out/setuid.svg)" = 755
mkfifo out/pipe.svg
timeout 10 "$bin" render flow.mmd --out out/pipe.svg >/dev/null 2>"$work/stderr"; code=$?
check "a FIFO as output is refused" test $code -eq 1 -a -p out/pipe.svg
check "a FIFO as output says why" grep -q "^ERROR: The file “pipe.svg” couldn’t be saved: .*it is not a regular file$" "$work/stderr"

# Every open failure names its reason.
ln -s loop-b.mmd loop-a.mmd
ln -s loop-a.mmd loop-b.mmd
python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("socket.mmd")'
too_long="$(printf 'l%.0s' {1..300}).mmd"
while IFS='|' read -r input expected; do
    run render "$input" --out out/never.svg
    check "open failure: $input" test "$err" = "ERROR: $expected" -a $code -eq 1
done <<CASES
loop-a.mmd|The file “loop-a.mmd” couldn’t be opened because its path is a loop of symbolic links.
flow.mmd/inner.mmd|The file “inner.mmd” couldn’t be opened because a part of its path is a file, not a folder.
$too_long|The file “$too_long” couldn’t be opened because its name is too long.
socket.mmd|The file “socket.mmd” couldn’t be opened because it is a socket, not a file.
flow.mmd/|The file “flow.mmd” couldn’t be opened because a part of its path is a file, not a folder.
CASES
run render flow.mmd --out flow.mmd/x.svg
check "--out through a file" test "$err" = "ERROR: The file “x.svg” couldn’t be saved because “flow.mmd” is a file, not a folder."
python3 - out/flow.svg out/damaged.svg <<'PY'
import re, sys
svg = open(sys.argv[1]).read()
open(sys.argv[2], "w").write(re.sub(r'(<metadata id="slatehaven-scene">)[^<]{8}', r"\1!!!!!!!!", svg))
PY
run render out/damaged.svg --out out/never.svg
check "damaged embedded board" test "$err" = "ERROR: The file “damaged.svg” holds an embedded board that is damaged."
run render unterminated.json --out out/never.svg
check "parser message quotes at most 80 characters" test $code -eq 1 -a ${#err} -lt 400
check "parser message is cut with an ellipsis" grep -q "x…')$" <<<"$err"
check "no file after failures" test ! -e out/never.svg

# Titles and paths cannot drive the terminal in text mode; JSON is unchanged.
python3 - "$boards" <<'PY'
import json, sys
board = json.load(open(sys.argv[1] + "/0A1B2C3D-0000-4000-8000-000000000001.slatehaven.json"))
board["id"] = "0A1B2C3D-0000-4000-8000-000000000002"
board["title"] = "Evil\n\x1b[31mred"
board["updatedAt"] = "2030-01-01T00:00:00Z"
json.dump(board, open(sys.argv[1] + "/" + board["id"] + ".slatehaven.json", "w"))
PY
run boards
check "control characters in titles are escaped" test "$(sed -n 2p <<<"$out")" = '  • Evil\n\u{1B}[31mred (0A1B2C3D) — 2 nodes, 1 edges, 0 frames'
check "no escape byte reaches the terminal" test "$(printf '%s' "$out" | tr -d -c '\033' | wc -c)" -eq 0
run boards --json
check "JSON keeps the title" grep -qF '"title" : "Evil\n\u001b[31mred"' <<<"$out"
cp flow.mmd $'esc-\x1b[2J.mmd'
run doctor $'esc-\x1b[2J.mmd'
check "doctor escapes the target's name" grep -qF 'esc-\u{1B}[2J.mmd' <<<"$out"

# A boards folder the doctor cannot list.
mv "$boards" "$boards.away" && printf 'x' >"$boards"
run doctor
check "a boards folder that cannot be listed is critical" grep -qF "  [CRITICAL] saved_boards_folder: The saved boards folder cannot be read ($boards · it is a file, not a folder)" <<<"$out"
check "and rated so" grep -qE '^Slatehaven Doctor: CRITICAL \(70/100, 3 checks\)$' <<<"$out"
LANGUAGE=tr run doctor
check "in English under a Turkish interface too" grep -qF "  [CRITICAL] saved_boards_folder: The saved boards folder cannot be read ($boards · it is a file, not a folder)" <<<"$out"
run boards
check "boards over a file in the folder's place" test $code -eq 1 -a -z "$out" -a "$err" = "ERROR: The saved boards folder “$boards” cannot be read: it is a file, not a folder."
rm "$boards"
# A link to a folder that is gone (a drive not mounted): no empty library, no first start.
ln -s "$work/drive/Boards" "$boards"
run boards
check "boards over a dangling link" test $code -eq 1 -a -z "$out" -a "$err" = "ERROR: The saved boards folder “$boards” cannot be read: it is a link to a folder that is not there."
run boards --json
check "boards JSON over a dangling link" test $code -eq 1 -a "$(python3 -c 'import json,sys; d=json.load(sys.stdin); print(d["ok"], d["path"])' <<<"$out")" = "False $boards"
run doctor
check "doctor over a dangling link" grep -qF "  [CRITICAL] saved_boards_folder: The saved boards folder cannot be read ($boards · it is a link to a folder that is not there)" <<<"$out"
check "and the link is left alone" test -L "$boards" -a ! -e "$work/drive"
rm "$boards" && mv "$boards.away" "$boards"
# A folder that exists but cannot be listed: root lists any, so as another user when root.
as_other=()
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod -R a+rX "$work"
fi
if [ "$(id -u)" != 0 ] || [ ${#as_other[@]} -gt 0 ]; then
    chmod 000 "$boards"
    out="$("${as_other[@]}" "$bin" boards 2>"$work/stderr")"; code=$?; err="$(cat "$work/stderr")"
    check "boards over a folder it cannot list" test $code -eq 1 -a -z "$out" -a "$err" = "ERROR: The saved boards folder “$boards” cannot be read: permission denied."
    chmod 755 "$boards"
fi

# No command deletes anything, not even the temporary file of a save stalled for minutes: only
# the studio holding the boards lock sweeps, and only what no live save holds.
printf 'half a board' >"$boards/.sh-Stall0.tmp"
touch -d '-5 minutes' "$boards/.sh-Stall0.tmp"
for args in "--version" "boards" "templates" "doctor" "mermaid flow.mmd" "render out/flow.svg --out out/sweep.svg"; do
    # shellcheck disable=SC2086
    "$bin" $args >/dev/null 2>&1
    check "$args leaves a stalled save's file" test -e "$boards/.sh-Stall0.tmp"
done

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
