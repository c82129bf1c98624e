#!/usr/bin/env bash
# GNU parallel runs trivconv over a list of models, two jobs at once, one
# model per call, as docs/batch.md shows for a single machine; every model
# must give a ZVS file that zvsinfo reads.
# Usage: parallel-run.sh TRIVCONV ZVSINFO MODEL_FOLDER...
set -euo pipefail
if ! command -v parallel >/dev/null 2>&1; then
  echo "GNU parallel is not installed" >&2
  exit 77
fi
trivconv=$1 zvsinfo=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for folder in "$@"; do
  [ -d "$folder" ] || continue
  find "$folder" -maxdepth 1 -type f \( -name '*.json' -o -name '*.skp' \) -print0
done | sort -z >"$work/models"
count=$(tr -cd '\0' <"$work/models" | wc -c)
[ "$count" -gt 0 ] || { echo "no models found" >&2; exit 1; }

# One report per model, named after its job's sequence number.
mkdir -p "$work/reports"
parallel --will-cite -0 -j 2 --halt never \
  "$trivconv" -q -o "$work/out" --report "$work/reports/{#}.json" {} \
  :::: "$work/models" 2>"$work/errors" || true

failed=0
while IFS= read -r -d '' model; do
  name=$(basename "${model%.*}")
  zvs="$work/out/$name.zvs"
  if [ ! -s "$zvs" ] || ! "$zvsinfo" "$zvs" >/dev/null 2>&1; then
    echo "no readable output for $model" >&2
    failed=1
  fi
done <"$work/models"
reports=$(find "$work/reports" -name '*.json' | wc -l)
if [ "$reports" -ne "$count" ]; then
  echo "$reports reports for $count models" >&2
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  cat "$work/errors" >&2
fi
exit "$failed"
