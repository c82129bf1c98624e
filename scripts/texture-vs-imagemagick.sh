#!/usr/bin/env bash
# Times the texture path, whole process, against ImageMagick doing the same
# job: trivane converts a one-face JSON model whose texture is the picture
# (decode, scale to 512 x 512, write the bitmap), ImageMagick runs
# `convert IMAGE -filter Box -resize 512x512 OUT.bmp`. Three pictures: a large
# baseline JPEG, the same as a progressive JPEG, and a PNG. Runs alternate
# between the programs; the medians and the ratio ours / ImageMagick are
# printed (below 1: we are faster).
#   scripts/texture-vs-imagemagick.sh [BIN...]
# Each BIN is a folder holding trivane (default build/bench/bin); several
# BINs (a build before and after a change) are timed side by side in the same
# run. RUNS (default 5) sets the runs per program and picture; IMAGES names a
# folder holding photo.jpg, photo-prog.jpg and photo.png to use instead of
# generated ones; CONVERT names ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")/.."

convert=${CONVERT:-$(command -v convert || true)}
if [ -z "$convert" ] || ! "$convert" -version 2>/dev/null | grep -q ImageMagick; then
  echo "texture-vs-imagemagick: ImageMagick's convert is not installed; skipped"
  exit 0
fi
runs=${RUNS:-5}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "texture-vs-imagemagick: RUNS must be a positive count" >&2; exit 2; }
bins=()
for bin in "${@:-build/bench/bin}"; do
  [ -x "$bin/trivane" ] || { echo "texture-vs-imagemagick: missing $bin/trivane" >&2; exit 2; }
  bins+=("$(realpath "$bin")")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pictures=(photo.jpg photo-prog.jpg photo.png)
if [ -n "${IMAGES:-}" ]; then
  for picture in "${pictures[@]}"; do cp "$IMAGES/$picture" "$work/"; done
else
  # A 12-megapixel photo-like picture: soft fractal shapes with sensor noise.
  "$convert" -seed 7 -size 4032x3024 plasma:fractal -blur 0x1 -attenuate 0.3 +noise Gaussian \
    -sampling-factor 2x2 -quality 90 "$work/photo.jpg"
  "$convert" "$work/photo.jpg" -interlace JPEG -sampling-factor 2x2 -quality 90 "$work/photo-prog.jpg"
  "$convert" "$work/photo.jpg" -resize 2048x1536 "$work/photo.png"
fi

# Seconds a command takes, wall clock.
elapsed() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || { echo "texture-vs-imagemagick: failed: $*" >&2; exit 1; }
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load: $(uptime | sed 's/.*load average: //')"
printf '%-16s %-12s %10s %10s\n' picture program "median s" "ratio"
for picture in "${pictures[@]}"; do
  folder=$work/${picture%.*}
  mkdir -p "$folder/out"
  mv "$work/$picture" "$folder/"
  cat >"$folder/model.json" <<EOF
{"format": "trivane-model", "version": 1,
 "materials": [{"name": "Photo", "type": "textured", "texture": {"image": "$picture", "width": 100, "height": 75}}],
 "entities": {"faces": [{"outer": [[0, 0, 0], [100, 0, 0], [100, 0, 75], [0, 0, 75]], "front": "Photo"}]}}
EOF
  declare -A times=()
  for ((run = 0; run < runs; ++run)); do
    times[magick]+="$(elapsed "$convert" "$folder/$picture" -filter Box -resize 512x512 "$folder/out/magick.bmp") "
    for i in "${!bins[@]}"; do
      rm -f "$folder/out/"*.zvs "$folder/out/"*.bmp
      times[$i]+="$(elapsed "${bins[$i]}/trivane" "$folder/model.json" "$folder/out/" "$folder/out/model.zvs") "
    done
  done
  ls "$folder/out/"Photo*.bmp >/dev/null 2>&1 || { echo "texture-vs-imagemagick: no bitmap written" >&2; exit 1; }
  magick=$(tr ' ' '\n' <<<"${times[magick]}" | grep . | median)
  printf '%-16s %-12s %10.3f\n' "$picture" ImageMagick "$magick"
  for i in "${!bins[@]}"; do
    ours=$(tr ' ' '\n' <<<"${times[$i]}" | grep . | median)
    printf '%-16s %-12s %10.3f %9.2fx\n' "$picture" "trivane $((i + 1))" "$ours" \
      "$(awk -v o="$ours" -v m="$magick" 'BEGIN { print o / m }')"
  done
  unset times
done
for i in "${!bins[@]}"; do echo "trivane $((i + 1)): ${bins[$i]#"$PWD/"}"; done
