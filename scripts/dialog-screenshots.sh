#!/usr/bin/env bash
# Pictures of Trivane.exe's conversion dialog, English and Japanese, as Wine
# draws them on a virtual desktop of an X server of its own (Xvfb).
#   scripts/dialog-screenshots.sh [WINDOWS_BIN] [OUT_FOLDER]
# Defaults: build/windows/bin and build/windows/screenshots. Writes
# dialog-windows-en.png and dialog-windows-ja.png. Needs Xvfb, xdotool,
# ImageMagick and, for the Japanese texts, a Japanese font such as Debian's
# fonts-ipafont-gothic.
set -euo pipefail
cd "$(dirname "$0")/.."
windows_bin=$(realpath "${1:-build/windows/bin}")
out=${2:-build/windows/screenshots}
wine=${TRIVANE_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "dialog-screenshots: missing $tool" >&2; exit 2; }
done
mkdir -p "$out"
out=$(realpath "$out")
export WINEPREFIX=${WINEPREFIX:-$windows_bin/../wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
program='Z:'${windows_bin//\//\\}'\Trivane.exe'

# A display nobody uses.
display=90
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=:$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

shoot() { # language, locale
  "$wineserver" -k 2>/dev/null || true
  LC_ALL=$2 LANG=$2 "$wine" explorer /desktop=trivane-dialog,800x400 "$program" >/dev/null 2>&1 &
  local wine_pid=$!
  # The desktop appears first, the dialog a moment later: wait until two
  # pictures a second apart show the same dialog.
  xdotool search --sync --limit 1 --name trivane-dialog >/dev/null
  local picture=$out/dialog-windows-$1.png previous='' current
  for _ in $(seq 60); do
    sleep 1
    import -window root "$out/raw.png"
    local background
    background=$(convert "$out/raw.png" -format '%[pixel:p{799,399}]' info:)
    # Only the dialog: the desktop around it is one colour, which -trim removes.
    convert "$out/raw.png" -crop 800x400+0+0 +repage -bordercolor "$background" -border 1 -fuzz 1% -trim +repage \
      "$picture" 2>/dev/null
    current=$(identify -format '%wx%h %#' "$picture")
    if [ "${current%%x*}" -gt 100 ] && [ "$current" = "$previous" ]; then
      break
    fi
    previous=$current
  done
  rm -f "$out/raw.png"
  if [ "$current" != "$previous" ] || [ "${current%%x*}" -le 100 ]; then
    echo "dialog-screenshots: the $1 dialog did not appear" >&2
    exit 1
  fi
  "$wineserver" -k 2>/dev/null || true
  wait "$wine_pid" 2>/dev/null || true
  echo "$picture"
}
shoot en C.UTF-8
shoot ja ja_JP.UTF-8
