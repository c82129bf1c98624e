#!/usr/bin/env bash
# Runs a command with an X display (Xvfb) and a session bus of its own, as
# the GTK dialog's window test needs: the bus carries the accessibility
# interface through which the test reads the dialog. Exits 77 (a skipped
# test) when Xvfb, xdotool or dbus-run-session is missing.
#   with-display.sh COMMAND [ARGUMENT...]
set -euo pipefail
for tool in Xvfb xdotool dbus-run-session; do
  if ! command -v "$tool" >/dev/null; then
    echo "with-display: $tool is missing; skipped" >&2
    exit 77
  fi
done

# Xvfb picks a free display itself and names it on a pipe, so tests running
# side by side never race for one.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
display=""
read -r -t 30 display <"$fifo" || true
if [ -z "$display" ]; then
  echo "with-display: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export GDK_BACKEND=x11
dbus-run-session -- "$@"
