#!/usr/bin/env bash
# The main job on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default
out=$(mktemp -d)
./build/default/bin/zvs-sample "$out/sample.zvs"
