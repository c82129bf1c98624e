#!/usr/bin/env bash
# Pictures of trivane's GTK conversion dialog, English and Japanese, on an X
# server of its own (Xvfb). There is no window manager, so the pictures show
# the window's inside without a title bar.
#   scripts/dialog-screenshots-linux.sh [LINUX_BIN] [OUT_FOLDER]
# Defaults: build/ci/bin and build/ci/screenshots. Writes dialog-linux-en.png
# and dialog-linux-ja.png. Needs Xvfb, xdotool, ImageMagick and, for the
# Japanese texts, a Japanese font such as Debian's fonts-ipafont-gothic.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_bin=$(realpath "${1:-build/ci/bin}")
out=${2:-build/ci/screenshots}
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "dialog-screenshots-linux: missing $tool" >&2; exit 2; }
done
mkdir -p "$out"
out=$(realpath "$out")

# Xvfb picks a free display and names it on a pipe.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trivane=''
trap 'kill $trivane "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
display=''
read -r -t 30 display <"$fifo" || true
[ -n "$display" ] || { echo "dialog-screenshots-linux: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display GDK_BACKEND=x11
unset WAYLAND_DISPLAY

shoot() { # language, locale
  LC_ALL=$2 LANG=$2 "$linux_bin/trivane" >/dev/null 2>&1 &
  trivane=$!
  local window
  window=$(timeout 30 xdotool search --sync --onlyvisible --limit 1 --pid "$trivane") || {
    echo "dialog-screenshots-linux: the $1 dialog did not appear" >&2
    exit 1
  }
  # Mapped is not yet drawn: wait until two pictures a moment apart agree.
  local picture=$out/dialog-linux-$1.png previous='' current=''
  for _ in $(seq 50); do
    sleep 0.2
    import -window "$window" "$picture"
    current=$(identify -format '%wx%h %#' "$picture")
    [ "$current" = "$previous" ] && break
    previous=$current
  done
  [ "$current" = "$previous" ] || { echo "dialog-screenshots-linux: the $1 dialog never settled" >&2; exit 1; }
  kill "$trivane"
  wait "$trivane" 2>/dev/null || true
  trivane=''
  echo "$picture"
}
shoot en C.UTF-8
shoot ja ja_JP.UTF-8
