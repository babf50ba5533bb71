#!/usr/bin/env bash
# Times `gifframes render` against ffmpeg and ImageMagick writing the same
# frames as PNG files, and on a file of 100,000 images:
#
#   bench/render.sh [BUILD_DIR] [RUNS]     (build/default, 3 runs a tool)
#
# The inputs are made by gifgen in a scratch folder (too large to commit):
# a 330-frame 1280 x 720 screen recording and a 100,000-frame counter.
# Each tool writes into a fresh folder; the median of RUNS wall times is
# kept, with its peak resident memory (GNU time) and the bytes written.
# ffmpeg runs with its default threads (`ffmpeg -i FILE frame%03d.png`),
# ImageMagick as `convert FILE -coalesce frame%03d.png`, allowed the memory
# and disk it needs (Debian's policy stops it at 256 MiB). The targets are
# printed beside the figures; the script fails only when a tool is missing.
# Install ffmpeg, ImageMagick and GNU time with `scripts/setup --bench`.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/default}
runs=${2:-3}
gifframes=$build/tools/gifframes/gifframes
gifgen=$build/tools/gifgen/gifgen
for tool in "$gifframes" "$gifgen"; do
  [[ -x $tool ]] || { echo "bench/render.sh: no $tool; build first (scripts/build default)" >&2; exit 2; }
done
for tool in ffmpeg convert /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench/render.sh: no $tool; run scripts/setup --bench" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/render-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$gifgen" "$scratch" render/ >/dev/null
recording=$scratch/render/screen-recording-330-1280x720.gif
counter=$scratch/render/counter-100000-180x64.gif
mkdir -p "$scratch/policy"
cat >"$scratch/policy/policy.xml" <<'EOF'
<policymap>
  <policy domain="resource" name="memory" value="16GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="disk" value="32GiB"/>
  <policy domain="resource" name="area" value="4GP"/>
</policymap>
EOF

# measure NAME COMMAND...: runs COMMAND (which writes into $out) $runs
# times; sets seconds, kib (peak resident) and bytes of the median run.
measure() {
  local name=$1
  shift
  local results=()
  for ((r = 0; r < runs; ++r)); do
    out=$scratch/out-$name
    rm -rf "$out"
    mkdir -p "$out"
    sync
    MAGICK_CONFIGURE_PATH=$scratch/policy /usr/bin/time -f "%e %M" -o "$scratch/time.txt" "$@" >/dev/null 2>&1 ||
      { echo "bench/render.sh: $name failed" >&2; exit 1; }
    results+=("$(cat "$scratch/time.txt") $(du -sb "$out" | cut -f1)")
  done
  read -r seconds kib bytes < <(printf '%s\n' "${results[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  rm -rf "$out"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
verdict() { awk -v ok="$1" 'BEGIN { print (ok ? "met" : "MISSED") }'; }

cores=$(nproc)
echo "render of a 330-frame 1280 x 720 screen recording ($cores cores, median of $runs runs)"
printf '%-34s %9s %10s %12s\n' tool seconds "peak KiB" "bytes"
report() { printf '%-34s %9s %10s %12s\n' "$1" "$seconds" "$kib" "$bytes"; }

measure ours "$gifframes" render "$recording" "$scratch/out-ours"
ours_s=$seconds ours_kib=$kib ours_bytes=$bytes
report "gifframes render"
measure ours-rgba "$gifframes" render "$recording" "$scratch/out-ours-rgba" --png-rgba
report "gifframes render --png-rgba"
measure ours-1 "$gifframes" render "$recording" "$scratch/out-ours-1" --threads 1
report "gifframes render --threads 1"
measure ffmpeg ffmpeg -nostdin -loglevel error -i "$recording" "$scratch/out-ffmpeg/frame%03d.png"
ff_s=$seconds ff_bytes=$bytes
report "ffmpeg -i FILE frame%03d.png"
measure magick convert "$recording" -coalesce "$scratch/out-magick/frame%03d.png"
im_s=$seconds
report "convert FILE -coalesce"

# One frame per core on top of 64 MiB: 1280 x 720 RGBA is 3600 KiB.
memory_limit=$((64 * 1024 + cores * 1280 * 720 * 4 / 1024))
echo
echo "against ffmpeg: $(ratio "$ff_s" "$ours_s")x faster (target 2x: $(verdict "$(awk -v a="$ff_s" -v b="$ours_s" 'BEGIN { print (a >= 2 * b) }')"))"
echo "against ImageMagick: $(ratio "$im_s" "$ours_s")x faster (target 5x: $(verdict "$(awk -v a="$im_s" -v b="$ours_s" 'BEGIN { print (a >= 5 * b) }')"))"
echo "bytes: $(ratio "$ours_bytes" "$ff_bytes") of ffmpeg's (target at most 1: $(verdict "$((ours_bytes <= ff_bytes))"))"
echo "peak memory: $ours_kib KiB (target under $memory_limit KiB: $(verdict "$((ours_kib < memory_limit))"))"

echo
echo "render of a 100,000-image file (180 x 64)"
measure counter "$gifframes" render "$counter" "$scratch/out-counter"
echo "gifframes render: $seconds s, $kib KiB peak, $bytes bytes (target under 20 s: $(verdict "$(awk -v s="$seconds" 'BEGIN { print (s < 20) }')"))"
