#!/usr/bin/env bash
# Converts every model of examples/ and ../shared/fixtures with
# one build's trivane and prints, a line per model (an example by its path, a
# fixture by the SHA-256 of its bytes), the result code and the
# SHA-256 of the ZVS file and of every file written beside it, so that two
# builds can be shown to write the same bytes.
#   scripts/output-digests.sh [BIN] > digests.txt
#   scripts/output-digests.sh --check DIGESTS [BIN]
# BIN defaults to build/default/bin. With --check, the lines are compared with
# those of DIGESTS for the models present here (a model missing from either
# side is listed too) and the exit status is non-zero on any difference.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)

check=
if [ "${1:-}" = --check ]; then
  check=$(realpath "$2")
  shift 2
fi
bin=$(realpath "${1:-build/default/bin}")
[ -x "$bin/trivane" ] || { echo "output-digests: missing $bin/trivane" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

models=()
source scripts/model-list.sh
while IFS= read -r -d '' model; do models+=("$model"); done < <(
  model_list skp skp-world skp-world/more skp-world/round3 models)
shared=$project/../shared/fixtures

# One model: its key, result code, the ZVS digest with the case folder written
# as WORK (it names the bitmap folder), then each file beside it with its digest.
digest_one() {
  local model=$1 index=$2 name case_dir code zvs files
  # Our examples by their path; a shared fixture by its content, so that the
  # list names no one's file and a fixture moved or renamed still matches.
  name=$(realpath "$model")
  case $name in
    "$project/"*) name=${name#"$project/"} ;;
    *) name=shared:$(sha256sum < "$model" | cut -c1-64) ;;
  esac
  printf '%s\t%s\n' "$name" "$(realpath "$model")" > "$work/name.$index"
  case_dir=$work/$(printf '%04d' "$index")
  mkdir -p "$case_dir/t"
  set +e
  timeout 600 "$bin/trivane" "$(realpath "$model")" "$case_dir/t/" "$case_dir/out.zvs" >/dev/null 2>"$case_dir/err"
  set -e
  code=$(sed -n 's/^trivane: \(-\{0,1\}[0-9][0-9]*\): .*/\1/p' "$case_dir/err" | tail -n 1)
  zvs=-
  if [ -e "$case_dir/out.zvs" ]; then
    zvs=$(python3 - "$case_dir/out.zvs" "$case_dir" <<'EOF'
import hashlib, sys
path, folder = sys.argv[1:]
data = open(path, 'rb').read()
for encoding in ('utf-16-le', 'utf-8'):
    data = data.replace(folder.encode(encoding), 'WORK'.encode(encoding))
print(hashlib.sha256(data).hexdigest())
EOF
)
  fi
  files=$(cd "$case_dir/t" && find . -type f | sort | while IFS= read -r f; do
    printf ' %s=%s' "${f#./}" "$(sha256sum < "$f" | cut -c1-64)"; done)
  files=${files# }
  printf '%s\t%s\t%s\t%s\n' "$name" "${code:-0}" "$zvs" "${files:--}"
  rm -rf "$case_dir"
}
export -f digest_one
export work project bin

out=$work/digests
where() { cat "$work"/name.* | awk -F'\t' -v n="$1" '$1 == n { print $2; exit }'; }
for i in "${!models[@]}"; do printf '%s\0%s\0' "${models[$i]}" "$i"; done |
  xargs -0 -n 2 -P "$(nproc)" bash -c 'digest_one "$0" "$1"' | LC_ALL=C sort > "$out"

if [ -z "$check" ]; then
  cat "$out"
  exit 0
fi
# Only the models present on both sides are compared line by line; the rest
# are named.
differences=0
while IFS=$'\t' read -r name rest; do
  expected=$(awk -F'\t' -v n="$name" '$1 == n { sub(/^[^\t]*\t/, ""); print; exit }' "$check")
  if [ -z "$expected" ]; then
    echo "NEW     $name ($(where "$name")): $rest"
    differences=$((differences + 1))
  elif [ "$expected" != "$rest" ]; then
    echo "DIFFERS $name ($(where "$name"))"
    echo "    was: $expected"
    echo "    now: $rest"
    differences=$((differences + 1))
  fi
done < "$out"
while IFS=$'\t' read -r name _; do
  case $name in
    shared:*) [ -d "$shared" ] || continue ;;
  esac
  grep -q -F "$name	" "$out" || { echo "MISSING $name"; differences=$((differences + 1)); }
done < "$check"
echo "output-digests: $(wc -l < "$out") models, $differences differences"
[ "$differences" = 0 ]
