#!/usr/bin/env bash
# xvfb-exec.sh passes over, without a word, a display number an X server not its own holds, one
# whose lock file it may not open (another user's), and one whose lock file it may only read while
# another run holds it; it takes the next. As root the run under test is made as nobody, so another
# user's files mean something.
# Usage: xvfb_exec_test.sh <xvfb-exec.sh>
set -euo pipefail
xvfb_exec="$(realpath "$1")"
fail() { echo "FAIL: $*" >&2; exit 1; }
lock_of() { echo "/tmp/.slatehaven-xvfb-$1.lock"; }
unused() { [ ! -e "/tmp/.X$1-lock" ] && [ ! -e "/tmp/.X11-unix/X$1" ] && [ ! -e "$(lock_of "$1")" ]; }

# Four numbers in a row nobody has used, far above where the other tests' displays climb from 200.
first=
for candidate in $(seq 900 4 996); do
    if unused "$candidate" && unused $((candidate + 1)) && unused $((candidate + 2)) && unused $((candidate + 3)); then
        first="$candidate"
        break
    fi
done
[ -n "$first" ] || fail "no unused display numbers"
sleep 60 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "/tmp/.X$first-lock" "$(lock_of "$first")" "$(lock_of $((first + 1)))" \
      "$(lock_of $((first + 2)))" "$(lock_of $((first + 3)))"' EXIT

# $first: a server that is not ours, alive, holds X's own lock.
printf '%10d\n' "$server" > "/tmp/.X$first-lock"
# $first + 1: another user's lock file, unreadable.
: > "$(lock_of $((first + 1)))"
chmod 000 "$(lock_of $((first + 1)))"
# $first + 2: another user's lock file, readable, held by that user's run.
: > "$(lock_of $((first + 2)))"
chmod 444 "$(lock_of $((first + 2)))"
exec {held}<"$(lock_of $((first + 2)))"
flock -n "$held"

as_other=()
[ "$(id -u)" = 0 ] && as_other=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
out="$(XVFB_EXEC_FIRST_DISPLAY="$first" "${as_other[@]}" "$xvfb_exec" sh -c 'echo "$DISPLAY"' 2>&1 {held}<&-)" ||
    fail "xvfb-exec failed: $out"
[ "$out" = ":$((first + 3))" ] || fail "expected display :$((first + 3)) and nothing else, got: $out"
echo "xvfb-exec: ok"
