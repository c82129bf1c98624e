#!/usr/bin/env bash
# Times trivconv -j 2 over a folder of models against trivane converting the
# same models one after another (one process per model, as a shell loop
# would), and prints both times and their ratio; the target is 0.6 or less.
# Each side is run RUNS times (default 3) and the fastest run counts.
# Usage: trivconv-vs-trivane.sh BIN_FOLDER [MODEL_FOLDER]
# BIN_FOLDER holds trivane, trivconv and libTrivconv64.so (build/bench/bin);
# MODEL_FOLDER defaults to ../shared/fixtures/skp-world beside the project
# (its 20 top-level models; more/ is left out).
set -euo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
models=${2:-$here/../../../shared/fixtures/skp-world}
runs=${RUNS:-3}
if [ ! -d "$models" ]; then
  echo "no model folder at $models" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -d '' list < <(find "$models" -maxdepth 1 -type f -name '*.skp' -print0 | sort -z)
echo "${#list[@]} models in $models"

now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { print a - b }'; }
best() { printf '%s\n' "$@" | sort -g | head -n 1; }

one_by_one=()
together=()
for ((run = 0; run < runs; run++)); do
  rm -rf "$work/a" "$work/b"
  mkdir -p "$work/a"
  start=$(now)
  for model in "${list[@]}"; do
    name=$(basename "${model%.*}")
    mkdir -p "$work/a/${name}_bitmaps"
    "$bin/trivane" "$model" "$work/a/${name}_bitmaps/" "$work/a/$name.zvs" >/dev/null 2>&1 || true
  done
  one_by_one+=("$(minus "$(now)" "$start")")
  start=$(now)
  "$bin/trivconv" -q -j 2 --no-inherit-materials -o "$work/b" "${list[@]}" >/dev/null 2>&1 || true
  together+=("$(minus "$(now)" "$start")")
done
a=$(best "${one_by_one[@]}")
b=$(best "${together[@]}")
printf 'trivane, one after another: %.2f s\n' "$a"
printf 'trivconv -j 2:              %.2f s\n' "$b"
awk -v a="$a" -v b="$b" 'BEGIN { printf "ratio:                      %.2f (target 0.60 or less)\n", b / a }'
