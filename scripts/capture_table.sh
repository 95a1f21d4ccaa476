#!/usr/bin/env bash
# The table of recording settings: for each, a -record of whole scenes (13 and 8 by default), its
# size and bit rate, the speed of the recorded part (the progress line's figure, counted from the
# scene's first tick), ffmpeg's peak memory (GNU time around the encoder), and PSNR and SSIM of the
# decoded video against the exact frames (a PNG recording of the same scene at the same size and
# scaling; the lossless rows against the 320x200 page), over the scene's first 20 s. Prints Markdown rows.
# SCENES="13 8" SETTINGS_FILE=... to choose; WORK=dir keeps the files.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
SCENES="${SCENES:-13 8}"
# Quality over the first 20 s of each scene (1402 ticks); size and speed over the whole scene.
compare="${COMPARE_FRAMES:-1402}"
vexil="$(pwd)/$BUILD_DIR/vexil"
data="$(pwd)/$BUILD_DIR/data"
work="${WORK:-$(mktemp -d)}"
mkdir -p "$work"

# ffmpeg under GNU time: the encoder's own peak memory, apart from the show's.
mkdir -p "$work/bin"
real_ffmpeg="$(command -v ffmpeg)"
cat > "$work/bin/ffmpeg" <<WRAP
#!/bin/sh
exec /usr/bin/time -f %M -o "\$VEXIL_TABLE_RSS" "$real_ffmpeg" "\$@"
WRAP
chmod +x "$work/bin/ffmpeg"

# label|file name|options
settings=(
  "veryfast CRF 18 4:2:0 (default)|v.mp4|"
  "veryfast CRF 23|v.mp4|-record-quality 23"
  "veryfast CRF 28|v.mp4|-record-quality 28"
  "ultrafast CRF 18|v.mp4|-record-preset ultrafast"
  "medium CRF 18|v.mp4|-record-preset medium"
  "veryfast CRF 18 4:4:4|v.mp4|-record-chroma 444"
  "nearest, veryfast CRF 18|v.mp4|-scale nearest"
  "1280x960 veryfast CRF 18|v.mp4|-record-size 1280x960"
  "lossless 320x200 (libx264rgb CRF 0)|v.mkv|-record-lossless"
  "webm VP9 CRF 30|v.webm|"
)

# The exact frames of a scene for options (the size and scaling in them).
reference() {
  local scene=$1 opts=$2 size="960x720" scale="sharp" key
  [[ $opts =~ -record-size\ ([0-9x]+) ]] && size=${BASH_REMATCH[1]}
  [[ $opts =~ -scale\ ([a-z]+) ]] && scale=${BASH_REMATCH[1]}
  if [[ $opts == *-record-lossless* ]]; then key="$scene-lossless"; else key="$scene-$size-$scale"; fi
  if [[ ! -d "$work/ref-$key" ]]; then
    if [[ $opts == *-record-lossless* ]]; then
      "$vexil" -data "$data" -scene "$scene" -stop-after-scene "$scene" -record "$work/ref-$key/" -record-lossless \
        >/dev/null 2>&1
    else
      "$vexil" -data "$data" -scene "$scene" -stop-after-scene "$scene" -record "$work/ref-$key/" \
        -record-size "$size" -scale "$scale" >/dev/null 2>&1
    fi
  fi
  echo "$work/ref-$key"
}

echo "| setting | scene | seconds | size (MB) | Mbit/s | speed (x real time) | ffmpeg peak (MB) | PSNR (dB) | SSIM |"
echo "|---|---|---|---|---|---|---|---|---|"
for scene in $SCENES; do
  for row in "${settings[@]}"; do
    IFS='|' read -r label name opts <<<"$row"
    ref=$(reference "$scene" "$opts")
    out="$work/s$scene-$name"
    rm -f "$out"
    # shellcheck disable=SC2086
    VEXIL_TABLE_RSS="$work/rss" PATH="$work/bin:$PATH" "$vexil" -data "$data" -scene "$scene" \
      -stop-after-scene "$scene" -record "$out" $opts >/dev/null 2>"$work/err"
    speed=$(grep -o ' x[0-9.]*' "$work/err" | tail -1 | tr -d ' x')
    frames=$(ls "$ref" | grep -c '^frame_')
    seconds=$(awk -v f="$frames" 'BEGIN {printf "%.1f", f * 17045 / 1193182}')
    bytes=$(stat -c %s "$out")
    rss=$(awk '{printf "%.0f", $1 / 1024}' "$work/rss")
    # Both as RGB planes: the loss of the colour planes counts.
    # Frame by frame (each stream's own time base set aside), over the first COMPARE_FRAMES.
    each="format=gbrp,settb=1/70,setpts=N,trim=end_frame=$compare"
    lavfi="[0:v]$each[a];[1:v]$each[b];[a]split[a1][a2];[b]split[b1][b2];[a1][b1]psnr[p];[a2][b2]ssim[s]"
    measured=$(ffmpeg -hide_banner -nostdin -i "$out" -framerate 70 -i "$ref/frame_%06d.png" -filter_complex "$lavfi" \
      -map "[p]" -map "[s]" -f null - 2>&1 || true)
    psnr=$(grep -o 'PSNR .* average:[^ ]*' <<<"$measured" | sed 's/.*average://' | tail -1)
    ssim=$(grep -o 'SSIM .* All:[0-9.]*' <<<"$measured" | sed 's/.*All://' | tail -1)
    awk -v l="$label" -v sc="$scene" -v s="$seconds" -v b="$bytes" -v sp="$speed" -v r="$rss" -v p="$psnr" -v q="$ssim" \
      'BEGIN {printf "| %s | %s | %s | %.1f | %.1f | %s | %s | %s | %s |\n", l, sc, s, b / 1e6, b * 8 / s / 1e6, sp, r, p, q}'
  done
done
