#!/usr/bin/env bash
# Draws a benchmark CSV (moatlight --benchmark FILE.csv) as a PNG: frame time
# over the flight on top, the GPU time of each pass stacked below.
# Usage: scripts/plot-benchmark.sh RUN.csv [OUT.png]   (default: RUN.png)
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 RUN.csv [OUT.png]" >&2
  exit 2
fi
csv=$1
out=${2:-${csv%.csv}.png}
[ -f "$csv" ] || { echo "plot-benchmark: no file $csv" >&2; exit 1; }
command -v gnuplot >/dev/null || { echo "plot-benchmark: gnuplot is not installed (apt-get install gnuplot-nox)" >&2; exit 1; }
header=$(grep -m1 '^frame,' "$csv") || { echo "plot-benchmark: $csv has no header row (frame,...)" >&2; exit 1; }
title=$(head -n 1 "$csv" | sed -n 's/^# moatlight benchmark: //p')
columns=$(echo "$header" | tr ',' '\n' | wc -l)
# The pass columns follow frame, demo_time_s and frame_ms.
stacked="" sum="" names=()
for ((c = 4; c <= columns; c++)); do
  names+=("$(echo "$header" | cut -d, -f"$c" | sed 's/_ms$//')")
done
plots=()
for ((i = ${#names[@]} - 1; i >= 0; i--)); do
  sum=""
  for ((k = 0; k <= i; k++)); do sum+="\$$((k + 4))+"; done
  plots+=("'$csv' using 2:(${sum%+}) with filledcurves x1 title '${names[$i]}'")
done
stacked=$(IFS=,; echo "${plots[*]}")
gnuplot <<GNUPLOT
set datafile separator ','
set datafile commentschars '#'
set key autotitle columnhead
set terminal pngcairo size 1200,800 font 'DejaVu Sans,10'
set output '$out'
set multiplot layout 2,1 title "moatlight benchmark: ${title//\"/}"
set xlabel 'demo time (s)'
set ylabel 'frame time (ms)'
set grid
plot '$csv' using 2:3 with lines lw 1.5 title 'frame'
set ylabel 'GPU time per pass (ms, stacked)'
set key outside right
plot $stacked
unset multiplot
GNUPLOT
echo "wrote $out"
