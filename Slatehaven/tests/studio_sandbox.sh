# Sourced by the studio scripts: re-runs the script in the test sandbox on a virtual 1920 x 1080
# display and a session bus of its own, whatever display and bus the caller has (the scripts count
# and drive windows by name, and own the studio's bus name), makes a temporary $work with HOME and
# XDG folders inside it, and gives fail and wait_for.
if [ "${SLATEHAVEN_STUDIO_SANDBOX:-}" != "$0" ]; then
    export SLATEHAVEN_STUDIO_SANDBOX="$0"
    scripts="$(dirname "${BASH_SOURCE[0]}")/../../scripts"
    exec "$scripts/test-sandbox.sh" "${TMPDIR:-/tmp}" \
        dbus-run-session -- "$scripts/xvfb-exec.sh" --screen 1920x1080x24 bash "$0" "$@"
fi
work="$(mktemp -d)"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
       XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to 10 s for a command to succeed; on failure shows the log named second, if any.
wait_for() {
    for _ in $(seq 100); do
        if eval "$1"; then return 0; fi
        sleep 0.1
    done
    if [ -n "${2:-}" ] && [ -f "$2" ]; then cat "$2" >&2; fi
    fail "timed out: $1"
}
