#!/usr/bin/env bash
# The main job on the bundled example: builds the program, the converter
# library and the summary tool, converts examples/model/house.json into a ZVS
# file in a fresh temporary folder (its texture bitmaps go beside it) and
# prints a one-screen summary of what was written.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target Trivane Trivconv zvsinfo
out=$(mktemp -d)
./build/default/bin/trivane examples/model/house.json "$out/" "$out/house.zvs" Example
./build/default/bin/zvsinfo "$out/house.zvs"
