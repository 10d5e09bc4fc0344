#!/usr/bin/env bash
# test-sandbox.sh hands a test nothing of a desktop session it is started from: no display, a
# session bus address that reaches no bus (not even the caller's, which is live here), HOME, XDG and
# runtime folders in a fresh folder under the scratch root, removed afterwards, no desktop settings;
# and the test's exit status comes back. Meant to run inside dbus-run-session.
# Usage: test_sandbox_test.sh <test-sandbox.sh>
set -euo pipefail
sandbox="$(realpath "$1")"
fail() { echo "FAIL: $*" >&2; exit 1; }
bus_answers() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null 2>&1; }
# Run in the sandbox: prints whatever of the caller's session came through.
inside() {
    local root="$1" name
    if bus_answers; then echo "the bus answers"; fi
    for name in DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME SESSION_MANAGER; do
        if [ -n "${!name+set}" ]; then echo "$name is set"; fi
    done
    for name in HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR; do
        case "${!name:-}" in "$root"/*) ;; *) echo "$name=${!name:-}" ;; esac
    done
    [ -d "$HOME" ] || echo "no HOME folder"
    [ "$(stat -c '%a %u' "$XDG_RUNTIME_DIR" 2>&1)" = "700 $(id -u)" ] || echo "runtime folder not private"
    echo "platform $QT_QPA_PLATFORM"
    touch "$HOME/left-behind" 2>/dev/null || echo "HOME not writable"
}
export -f inside bus_answers
bus_answers || fail "no session bus to test against"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT

seen="$(env DISPLAY=:0 WAYLAND_DISPLAY=wayland-0 HOME=/nonexistent/caller XDG_CONFIG_HOME=/nonexistent/config \
            XDG_RUNTIME_DIR=/nonexistent/run XDG_CURRENT_DESKTOP=GNOME QT_QPA_PLATFORMTHEME=gtk3 \
            SESSION_MANAGER=local/caller:@/tmp/.ICE-unix/1 QT_QPA_PLATFORM=offscreen \
            "$sandbox" "$root" bash -c 'inside "$1"' _ "$root")"
[ "$seen" = "platform offscreen" ] || fail "the sandbox let through: $seen"
[ -z "$(ls -A "$root")" ] || fail "scratch left behind: $(ls -A "$root")"
status=0
"$sandbox" "$root" sh -c 'exit 3' || status=$?
[ "$status" = 3 ] || fail "exit status $status, not 3"
echo "test sandbox: ok"
