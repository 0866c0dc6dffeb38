#!/usr/bin/env bash
# Timedemo: --benchmark plays the opening flight at a fixed step, ends by
# itself, prints the summary and writes one CSV row per frame, with points for
# decimals in any locale.
set -u
. "$(dirname "$0")/lib.sh"
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
in_work_folder

run() {
  SPLIT_OUTPUT=1 run_demo 300 --windowed --size 640x480 --quality low "$@"
}

# Three viewpoints at speed 1: each part takes 1 s, 4 frames at a step of 0.25 s.
printf '%s\n' '0 0 400 0 0 0 1' '-190 -40 440 -0.5 -0.6 0 1' '55 -112 340 -0.1 0.35 0 1' > camera.dat
run --benchmark run.csv --step 0.25
[ "$exit_status" = 0 ] || fail "the benchmark ended with $exit_status"
grep -q "^  frames        8$" out.txt || fail "expected 8 frames in the summary"
grep -q "^benchmark: frame 8 of 8" err.txt || fail "no final progress line"
grep -q "GPU ms per pass (mean): shadow" out.txt || fail "no pass times in the summary"
head -n 1 run.csv | grep -q "^# moatlight benchmark: quality low, 640x480, step 0.250000 s, flight camera.dat from viewpoint 0 ([0-9a-f]\{8\}), warm-up 5 frames in [0-9.]* s, renderer " ||
  fail "the CSV's header comment: $(head -n 1 run.csv)"
# The warm-up's five frames took time, and the header says how long.
warmed=$(head -n 1 run.csv | sed -n 's/.*warm-up 5 frames in \([0-9.]*\) s.*/\1/p')
awk -v s="$warmed" 'BEGIN { exit !(s > 0) }' || fail "the warm-up's five frames took '$warmed' s"
[ "$(sed -n 2p run.csv)" = "frame,demo_time_s,frame_ms,shadow_ms,water_ms,scene_ms,blur_ms,bloom_ms,hud_ms" ] ||
  fail "the CSV's header row: $(sed -n 2p run.csv)"
# One row per frame, numbered, at the step's demo times, nine fields each.
awk -F, 'NR > 2 { n++; if ($1 != n || $2 != sprintf("%.4f", n * 0.25) || NF != 9) bad = 1 }
         END { exit !(n == 8 && !bad) }' run.csv || fail "the CSV rows are not frames 1..8 at 0.25 s: $(cat run.csv)"
# The summary's figures agree with the rows (nearest rank; the summary rounds to 0.01 ms).
for figure in "median:50" "95th pct:95" "99th pct:99" "worst:100"; do
  name=${figure%:*} p=${figure#*:}
  shown=$(grep "^  $name " out.txt | awk '{print $(NF-1)}')
  expected=$(awk -F, 'NR > 2 { print $3 }' run.csv | sort -g |
    awk -v p="$p" '{ v[NR] = $1 } END { r = int(p / 100 * NR); if (r < p / 100 * NR) r++; if (r < 1) r = 1; print v[r] }')
  awk -v a="$shown" -v b="$expected" 'BEGIN { d = a - b; exit !(d < 0.006 && d > -0.006) }' ||
    fail "$name: the summary says $shown, the rows give $expected"
done
echo "8 frames of a 2 s flight at 0.25 s, summary consistent with the CSV"

# Beside the generated flight, the benchmark flies that one, not the
# viewpoints the user added to camera.dat, and names it; --flight names
# another. --quiet leaves the summary alone on standard output, and the JSON
# holds the same figures.
three=$(cat camera.dat)
fingerprint=$(head -n 1 run.csv | sed -n 's/.*flight camera.dat from viewpoint 0 (\([0-9a-f]*\)).*/\1/p')
mv camera.dat camera.dat.generated
printf '%s\n' '0 0 400 0 0 0 1' '-190 -40 440 -0.5 -0.6 0 1' > camera.dat
run --benchmark --benchmark-json run.json --quiet --warmup 0 --step 0.25
[ "$exit_status" = 0 ] && grep -q "^  frames        8$" out.txt &&
  head -n 1 out.txt | grep -q "^benchmark: quality low, 640x480, step 0.250000 s, flight camera.dat.generated from viewpoint 0 ($fingerprint), warm-up 0 frames in 0.00 s, renderer " ||
  fail "beside the generated flight: exit $exit_status, $(head -n 2 out.txt)"
[ "$(grep -c '' out.txt)" = 10 ] || fail "--quiet left more than the summary on standard output: $(cat out.txt)"
python3 - run.json "$fingerprint" <<'PY' || fail "the JSON: $(cat run.json)"
import json, sys
result = json.load(open(sys.argv[1]))
assert result["frames"] == 8 and result["flight"] == {"file": "camera.dat.generated", "from_viewpoint": 0, "fingerprint": sys.argv[2]}, result
assert result["warmup"]["frames"] == 0 and set(result["pass_mean_ms"]) == {"shadow", "water", "scene", "blur", "bloom", "hud"}, result
median = float([line.split()[1] for line in open("out.txt") if line.startswith("  median ")][0])
assert abs(result["median_ms"] - median) < 0.006, (result["median_ms"], median)
PY
# A flight in another folder is named by its file's name, not its path.
mkdir -p flights && cp camera.dat flights/three.dat
run --benchmark --flight flights/three.dat --step 0.25
[ "$exit_status" = 0 ] && grep -q "^  frames        4$" out.txt && grep -q "^benchmark: .*, flight three.dat from viewpoint 0 " out.txt &&
  grep -q "^initialized glfw...$" out.txt || fail "--flight flights/three.dat: exit $exit_status, $(head -n 3 out.txt)"
run --benchmark --flight nowhere.dat
[ "$exit_status" = 2 ] && grep -q "^Error: cannot read the flight nowhere.dat (no such file)$" err.txt &&
  ! grep -q "^glfw window opened" out.txt || fail "--flight nowhere.dat: exit $exit_status, $(cat err.txt)"
# --fps 5: frames start at least 200 ms apart, so frames 2 to 8 end at least
# 6 x 200 ms after frame 1 (a lower bound: a busy machine only adds).
run --benchmark run.csv --flight camera.dat.generated --step 0.25 --fps 5
awk -F, 'NR > 3 { sum += $3 } END { exit !(sum >= 1199.5) }' run.csv && [ "$exit_status" = 0 ] ||
  fail "--fps 5: frames 2 to 8 took less than 1200 ms: $(cut -d, -f1-3 run.csv)"
rm camera.dat && mv camera.dat.generated camera.dat
[ "$(cat camera.dat)" = "$three" ] || fail "the flight was changed"
echo "the generated flight flown and named ($fingerprint), --flight, --quiet, the JSON, --fps 5"

# The plot of the run: a 1200 x 800 PNG.
bash "$scripts/plot-benchmark.sh" run.csv plot.png >/dev/null || fail "plot-benchmark.sh failed"
[ "$(head -c 8 plot.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the plot is no PNG"
[ "$(od -An -tu1 -j16 -N8 plot.png | awk '{print $3*256+$4 "x" $7*256+$8}')" = 1200x800 ] || fail "the plot is not 1200x800"
echo "plot-benchmark.sh drew the run"

# In a locale that writes decimal commas the file still uses points.
if localedef -i de_DE -f UTF-8 "$work/de_DE.UTF-8" 2>/dev/null; then
  LOCPATH=$work LC_ALL=de_DE.UTF-8 run --benchmark comma.csv --step 0.5
  [ "$exit_status" = 0 ] || fail "the benchmark in de_DE ended with $exit_status"
  awk -F, 'NR > 2 { for (i = 1; i <= NF; i++) if ($i !~ /^[0-9]+(\.[0-9]+)?$/) bad = 1; n++ }
           END { exit !(n == 4 && !bad) }' comma.csv || fail "the CSV in de_DE: $(cat comma.csv)"
  echo "de_DE: the CSV uses points"
else
  fail "localedef could not make de_DE.UTF-8 (package locales)"
fi

# Without a file name the summary alone; an unwritable file fails before the window.
run --benchmark --step 0.5
[ "$exit_status" = 0 ] && grep -q "^  frames        4$" out.txt || fail "--benchmark without a file"
run --benchmark missing-folder/run.csv
[ "$exit_status" = 1 ] || fail "an unwritable CSV ended with $exit_status"
grep -q "cannot write the benchmark file missing-folder/run.csv" err.txt || fail "no message for the unwritable CSV"
grep -q "glfw window opened" out.txt && fail "the window opened before the CSV was refused"
echo "without a file: summary only; unwritable file: exit 1 before the window"

# A file that cannot take the rows (a full device) is one clear message and
# exit 1; a run that ends without rows keeps the file that was there.
printf '%s\n' '0 0 400 0 0 0 1' '-190 -40 440 -0.5 -0.6 0 1' > camera.dat
run --benchmark /dev/full --step 0.5
[ "$exit_status" = 1 ] || fail "--benchmark /dev/full ended with $exit_status"
grep -q "^Error: could not write the benchmark file /dev/full (No space left on device)$" err.txt ||
  fail "no message for the full device"
echo "an earlier run" > kept.csv
printf '%s\n' '0 0 400 0 0 0 0' '-190 -40 440 -0.5 -0.6 0 1' > camera.dat
run --benchmark kept.csv --step 0.5
# A flight that never ends (speed 0) is refused before the window opens, with 2.
[ "$exit_status" = 2 ] && [ "$(cat kept.csv)" = "an earlier run" ] ||
  fail "a benchmark that could not run ended with $exit_status and left kept.csv as: $(head -c 200 kept.csv)"
grep -q "^Error: the opening flight of camera.dat never ends" err.txt && ! grep -q "^Camera speed at" out.txt ||
  fail "a flight that never ends was not refused before the window opened"
[ "$(ls -A | grep -c '^\.moatlight-')" = 0 ] || fail "a temporary file was left: $(ls -A)"
echo "/dev/full: exit 1 with the reason; a failed run keeps the file that was there"
