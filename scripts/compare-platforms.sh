#!/usr/bin/env bash
# Converts every model of examples/ and every model file of ../shared/fixtures
# (skp/, skp-world/, skp-world/more/, models/) with the Linux and the Windows
# build, the Windows one under Wine, and compares what they did: the result
# code, the ZVS file and every file left in the temporary folder, byte for
# byte. The two temporary folders are named so that their texts have the same
# length; the Windows folder inside the ZVS file is replaced by the Linux one
# before comparing, and nothing else may differ.
#   scripts/compare-platforms.sh [LINUX_BIN] [WINDOWS_BIN]
# Defaults: build/ci/bin and build/windows/bin. Exits non-zero on any
# difference.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)
linux_bin=$(realpath "${1:-build/ci/bin}")
windows_bin=$(realpath "${2:-build/windows/bin}")
wine=${TRIVANE_WINE:-/usr/lib/wine/wine64}
for file in "$linux_bin/trivane" "$windows_bin/Trivane.exe" "$windows_bin/Trivconv64.dll" "$windows_bin/run_command_line.exe" "$wine"; do
  [ -e "$file" ] || { echo "compare-platforms: missing $file" >&2; exit 2; }
done

export WINEPREFIX=${WINEPREFIX:-$windows_bin/../wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# One Wine server for all runs, so that each run starts quickly.
wineserver=$(dirname "$wine")/wineserver
mkdir -p "$WINEPREFIX"
"$wineserver" -p 60 || true

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

models=()
source scripts/model-list.sh
while IFS= read -r -d '' model; do models+=("$model"); done < <(model_list skp skp-world skp-world/more models)
[ -d "$project/../shared/fixtures" ] || echo "compare-platforms: no ../shared/fixtures, comparing examples/ only"

# The full result code from the program's last line on standard error; 0
# when it wrote none.
result_code() {
  local code
  code=$(tr -d '\r' < "$1" | sed -n 's/^trivane: \(-\{0,1\}[0-9][0-9]*\): .*/\1/p' | tail -n 1)
  echo "${code:-0}"
}

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

differences=0
differ() { echo "DIFFERS $1: $2"; differences=$((differences + 1)); }
n=0
start=$(date +%s)
for model in "${models[@]}"; do
  n=$((n + 1))
  case_dir=$work/c/$(printf '%03d' "$n")
  # "/linux/" and "\win\" after "Z:": texts of one length.
  linux_temp=$case_dir/linux/
  windows_temp=$(windows_path "$case_dir/win/")
  mkdir -p "$case_dir/linux" "$case_dir/win"
  model_abs=$(realpath "$model")
  name=${model#"$project/"}
  name=${name#"$project/../shared/"}

  set +e
  timeout 600 "$linux_bin/trivane" "$model_abs" "$linux_temp" "$case_dir/linux.zvs" >/dev/null 2>"$case_dir/linux.err"
  linux_status=$?
  # The program splits its raw command line at double quotes, as a user's
  # shell or shortcut writes it; run_command_line hands the line over as is.
  # Wine now and then fails to start a process at all (error 1359); that
  # says nothing of the program, so such a start is tried again.
  for attempt in 1 2 3; do
    timeout 600 "$wine" "$windows_bin/run_command_line.exe" "\"$(windows_path "$windows_bin/Trivane.exe")\" \"$(windows_path "$model_abs")\" \"$windows_temp\" \"$(windows_path "$case_dir/win.zvs")\"" >/dev/null 2>"$case_dir/win.err"
    windows_status=$?
    grep -q '^run_command_line: cannot start the program' "$case_dir/win.err" || break
    echo "compare-platforms: Wine could not start Trivane.exe (try $attempt): $(cat "$case_dir/win.err")"
  done
  set -e

  linux_code=$(result_code "$case_dir/linux.err")
  windows_code=$(result_code "$case_dir/win.err")
  if [ "$linux_code" != "$windows_code" ] || [ "$((linux_status == 0))" != "$((windows_status == 0))" ]; then
    differ "$name" "result $linux_code (status $linux_status) on Linux, $windows_code (status $windows_status) on Windows"
    tail -n 3 "$case_dir/linux.err" "$case_dir/win.err" | sed 's/^/    /'
    continue
  fi
  if [ -e "$case_dir/linux.zvs" ]; then linux_zvs=1; else linux_zvs=0; fi
  if [ -e "$case_dir/win.zvs" ]; then windows_zvs=1; else windows_zvs=0; fi
  if [ "$linux_zvs" != "$windows_zvs" ]; then
    differ "$name" "a ZVS file on one platform only"
    continue
  fi
  if [ -e "$case_dir/linux.zvs" ]; then
    python3 - "$case_dir/win.zvs" "$windows_temp" "$linux_temp" <<'EOF'
import sys
path, windows, linux = sys.argv[1:]
data = open(path, 'rb').read()
open(path, 'wb').write(data.replace(windows.encode('utf-16-le'), linux.encode('utf-16-le')))
EOF
    cmp -s "$case_dir/linux.zvs" "$case_dir/win.zvs" || differ "$name" "ZVS files differ ($(cmp "$case_dir/linux.zvs" "$case_dir/win.zvs" 2>&1 | head -n 1))"
  fi
  linux_files=$(cd "$case_dir/linux" && ls -A)
  windows_files=$(cd "$case_dir/win" && ls -A)
  if [ "$linux_files" != "$windows_files" ]; then
    differ "$name" "temporary folders hold different files: [$linux_files] and [$windows_files]"
    continue
  fi
  bitmaps=0
  while IFS= read -r file; do
    [ -n "$file" ] || continue
    bitmaps=$((bitmaps + 1))
    cmp -s "$case_dir/linux/$file" "$case_dir/win/$file" || differ "$name" "$file differs"
  done <<< "$linux_files"
  echo "same    $name: result $linux_code, $bitmaps files beside the ZVS file"
  rm -rf "$case_dir"
done
"$wineserver" -k 2>/dev/null || true
echo "compare-platforms: ${#models[@]} models, $differences differences, $(( $(date +%s) - start )) s"
[ "$differences" = 0 ]
