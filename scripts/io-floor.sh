#!/usr/bin/env bash
# Whole-process trivane conversions of the four generated model shapes beside
# the I/O floor of the same sizes: reading the model (cat to /dev/null) plus
# writing as many MiB as the output holds and syncing them (dd conv=fsync).
# Runs alternate, figures are medians; the ZVS output's sha256 shows whether
# two builds write the same bytes.
#   scripts/io-floor.sh BIN_DIR [BIN_DIR2]
# BIN_DIR holds trivane and modelgen (e.g. build/bench/bin); with BIN_DIR2 both
# builds convert the same models, alternately, and the digests are compared
# (exit status 1 when they differ).
# Environment: RUNS (5), TRIANGLES (1600000), SHAPES ("quads large nested mixed"),
# MODELGEN (the modelgen program to use instead of BIN_DIR's, for builds
# older than it).
set -euo pipefail

usage() {
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
}
if [ $# -eq 1 ] && { [ "$1" = --help ] || [ "$1" = -h ]; }; then
    usage
    exit 0
fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    usage >&2
    exit 2
fi
runs=${RUNS:-5}
triangles=${TRIANGLES:-1600000}
shapes=${SHAPES:-quads large nested mixed}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "io-floor: RUNS must be a positive whole number" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "io-floor: /usr/bin/time is missing (Debian package time)" >&2; exit 2; }

bins=()
for dir in "$@"; do
    [ -x "$dir/trivane" ] || { echo "io-floor: no trivane program in $dir" >&2; exit 2; }
    bins+=("$(realpath "$dir")")
done
modelgen=${MODELGEN:-${bins[0]}/modelgen}
[ -x "$modelgen" ] || { echo "io-floor: no modelgen program at $modelgen (set MODELGEN)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Texture bitmaps and other temporary files stay in the scratch folder.
export TMPDIR="$work"

# Prints the median of the numbers on standard input.
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

now() { date +%s.%N; }

# convert BUILD MODEL OUT: one whole-process conversion; appends its wall
# seconds and peak KiB to the build's lists.
convert() {
    local build=$1 model=$2 out=$3 start end
    rm -f "$out"
    start=$(now)
    /usr/bin/time -f %M -o "$work/rss" "${bins[$build]}/trivane" "$model" "" "$out" >/dev/null 2>"$work/errors" || {
        echo "io-floor: trivane (${bins[$build]}) failed on $(basename "$model"):" >&2
        cat "$work/errors" >&2
        exit 1
    }
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }' >>"$work/wall.$build"
    tail -n 1 "$work/rss" >>"$work/peak.$build"
    sha256sum "$out" | cut -d' ' -f1 >>"$work/digest.$build"
}

# floor MODEL MIB: reads the model and writes and syncs MIB MiB.
floor_run() {
    local model=$1 mib=$2 start end
    rm -f "$work/floor.out"
    start=$(now)
    cat "$model" >/dev/null
    dd if=/dev/zero of="$work/floor.out" bs=1M count="$mib" conv=fsync status=none
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }' >>"$work/wall.floor"
}

echo "start: $(uptime)"
echo "runs $runs (medians), about $triangles triangles per shape; builds: ${bins[*]}"
printf '%-7s %-5s %9s %8s %12s %9s %8s %8s %8s %10s  %s\n' shape build triangles "wall s" triangles/s \
    "peak MiB" "ZVS MiB" peak/ZVS "floor s" wall/floor sha256
status=0
for shape in $shapes; do
    model="$work/$shape.json"
    count=$("$modelgen" "$shape" "$triangles" "$model" | awk '{ print $1 }')
    rm -f "$work"/wall.* "$work"/peak.* "$work"/digest.*
    # One untimed conversion per build warms the caches and sizes the floor.
    zvs_bytes=0
    for build in "${!bins[@]}"; do
        convert "$build" "$model" "$work/out.$build.zvs"
        size=$(stat -c %s "$work/out.$build.zvs")
        [ "$size" -gt "$zvs_bytes" ] && zvs_bytes=$size
    done
    rm -f "$work"/wall.* "$work"/peak.* "$work"/digest.*
    mib=$(((zvs_bytes + 1048575) / 1048576))
    for ((run = 0; run < runs; ++run)); do
        order=("${!bins[@]}")
        # Every other run starts with the second build.
        if [ ${#bins[@]} -eq 2 ] && [ $((run % 2)) -eq 1 ]; then
            order=(1 0)
        fi
        for build in "${order[@]}"; do
            convert "$build" "$model" "$work/out.$build.zvs"
        done
        floor_run "$model" "$mib"
    done
    floor=$(median <"$work/wall.floor")
    digests=()
    for build in "${!bins[@]}"; do
        wall=$(median <"$work/wall.$build")
        peak_kib=$(median <"$work/peak.$build")
        size=$(stat -c %s "$work/out.$build.zvs")
        digest=$(sort -u "$work/digest.$build")
        [ "$(echo "$digest" | wc -l)" -eq 1 ] || digest="differs-between-runs"
        digests+=("$digest")
        awk -v shape="$shape" -v build=$((build + 1)) -v tri="$count" -v wall="$wall" -v peak="$peak_kib" \
            -v size="$size" -v floor="$floor" -v digest="$digest" 'BEGIN {
                zvs = size / 1048576; peak = peak / 1024
                printf "%-7s %-5s %9d %8.3f %12.0f %9.1f %8.1f %8.2f %8.3f %10.1f  %s\n",
                    shape, build, tri, wall, tri / wall, peak, zvs, peak / zvs, floor, wall / floor, digest }'
    done
    if [ ${#bins[@]} -eq 2 ]; then
        if [ "${digests[0]}" = "${digests[1]}" ] && [ "${digests[0]}" != differs-between-runs ]; then
            echo "$shape: outputs identical"
        else
            echo "$shape: OUTPUTS DIFFER"
            status=1
        fi
    fi
done
echo "end: $(uptime)"
exit $status
