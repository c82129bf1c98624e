#!/usr/bin/env bash
# Four trivane processes at once converting one model into one output, round
# after round. Counts the runs that failed, the rounds whose output was not
# exactly one complete output (the output of a single run), the rounds
# that left any other file beside it, and the files left in the temporary
# folder besides the bitmaps.
#   scripts/concurrent-saves.sh [ROUNDS] [MODEL]
# Defaults: 400 rounds of the bundled example. Uses the build in build/default.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-400}
model=$(realpath "${2:-examples/model/house.json}")
program=$(realpath build/default/bin/trivane)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/temp" "$work/out" "$work/reference"
export TMPDIR="$work/temp"
"$program" "$model" "$work/temp/" "$work/reference/out.zvs" >/dev/null
bitmaps=$(ls -A "$work/temp" | wc -l)

failed=0
incomplete=0
leftovers=0
for ((round = 1; round <= rounds; ++round)); do
    pids=()
    for _ in 1 2 3 4; do
        "$program" "$model" "$work/temp/" "$work/out/out.zvs" >/dev/null 2>>"$work/errors" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=$((failed + 1))
    done
    cmp -s "$work/out/out.zvs" "$work/reference/out.zvs" || incomplete=$((incomplete + 1))
    [ "$(ls -A "$work/out" | wc -l)" -eq 1 ] || leftovers=$((leftovers + 1))
done
stray=$(($(ls -A "$work/temp" | wc -l) - bitmaps))
echo "rounds $rounds, runs $((4 * rounds)): failed runs $failed, rounds with an incomplete output $incomplete," \
     "rounds leaving other files $leftovers, stray files in the temporary folder $stray"
sort "$work/errors" | uniq -c | head -5
[ "$failed" -eq 0 ] && [ "$incomplete" -eq 0 ] && [ "$leftovers" -eq 0 ] && [ "$stray" -eq 0 ]
