#!/usr/bin/env bash
# Runs a test with nothing of the caller's desktop session: test-sandbox.sh <scratch-root> command...
# CTest starts every test through this. The test gets no display (a GUI test makes its own with
# xvfb-exec.sh), a session bus address that connects nowhere (a test that needs a bus runs inside
# dbus-run-session, which sets its own; unsetting it would not do: libdbus then autolaunches a bus
# for the display), HOME, XDG folders and a runtime folder in a fresh folder under <scratch-root>,
# removed afterwards, and none of the desktop's theme, scale, input method or session settings.
set -euo pipefail
root="$1"
shift
mkdir -p "$root"
scratch="$(mktemp -d "$root/slatehaven-test-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
mkdir -m 700 "$scratch/run"
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER AT_SPI_BUS_ADDRESS IBUS_ADDRESS \
      XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE DESKTOP_SESSION XDG_DATA_DIRS \
      XDG_CONFIG_DIRS KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID \
      GNOME_KEYRING_CONTROL QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR \
      QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_ENABLE_HIGHDPI_SCALING QT_IM_MODULE GTK_IM_MODULE \
      XMODIFIERS GTK_MODULES GTK_THEME QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/run" \
       DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus"
"$@"
