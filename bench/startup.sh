#!/usr/bin/env bash
# Whole-process start-up: from process start to the first drawn frame of the map in a window
# (under Xvfb when there is no display), then exit. Prints the median of N runs in ms, the
# median of each phase the player times when profiled (setup, window, first scene load, first
# frame, and inside the first frame the pictures and texture recipes made) with when it began,
# and peak RSS.
# ART=warm (the default) keeps the art cache in a folder of the bench's own, filled by the
# run that warms the file cache; ART=cold starts each run with an empty one; ART=off runs
# without it. The user's own cache folder is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-9}
BIN=${BIN:-build/badgetrail}
ART=${ART:-warm}
if [ -z "${DISPLAY:-}" ] && [ -z "${BT_STARTUP_INNER:-}" ]; then
  exec env BT_STARTUP_INNER=1 xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
run() {
  local i=$1 t0 t1 art=$WORK/art
  case $ART in
    cold) rm -rf "$art" ;;
    off) art=off ;;
  esac
  t0=$(date +%s%N)
  BADGETRAIL_ART_CACHE=$art BADGETRAIL_PROFILE=1 BADGETRAIL_LAUNCHED_NS=$(date +%s%N) /usr/bin/time -f %M -o "$WORK/rss.$i" \
    "$BIN" --seconds 0 --settings "$WORK/settings" --trace "$WORK/trace.$i" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000000 )) >"$WORK/wall.$i"
}
run warm  # the file cache
for i in $(seq "$N"); do run "$i"; done
python3 - "$WORK" "$N" "$ART" <<'PY'
import json, statistics, sys
work, n = sys.argv[1], int(sys.argv[2])
walls = [int(open(f"{work}/wall.{i}").read()) for i in range(1, n + 1)]
rss = [int(open(f"{work}/rss.{i}").read().split()[-1]) / 1024 for i in range(1, n + 1)]
phases, starts = {}, {}
for i in range(1, n + 1):
    sums = {}
    for line in open(f"{work}/trace.{i}"):
        j = json.loads(line)
        if j.get("kind") != "timing":
            continue
        key = j["name"] if j["what"] == "start-up" else j["what"] + "s (sum)"
        sums[key] = sums.get(key, 0) + j["ms"]
        if j["what"] == "start-up" and "from" in j:
            starts.setdefault(key, []).append(j["from"])
    for k, v in sums.items():
        phases.setdefault(k, []).append(v)
print(f"art cache: {sys.argv[3]}")
print(f"start-up to first frame, whole process: median {statistics.median(walls)} ms over {n} runs (all: {sorted(walls)})")
# Phases on several threads overlap: when each began (ms since the program started) shows how.
for k in ["setup", "registration", "video", "systems", "window", "prelink", "window-wait", "frame-ahead", "first-scene-load", "first-frame", "first-draw", "first-swap", "pictures (sum)", "recipes (sum)", "art reads (sum)", "shaders (sum)", "to-first-frame", "from-launch"]:
    if k in phases:
        began = f"  from {statistics.median(starts[k]):6.1f}" if k in starts and k != "from-launch" else ""
        print(f"  {k:18s} median {statistics.median(phases[k]):7.1f} ms{began}")
if len(phases.get("to-first-frame", [])) == n:
    rest = [w - t for w, t in zip(walls, phases["to-first-frame"])]
    print(f"  {'start and exit':18s} median {statistics.median(rest):7.1f} ms (the process outside the player's own timing)")
if "from-launch" in phases:
    print(f"launch to the first frame shown: median {statistics.median(phases['from-launch']):.0f} ms (the rest of the whole is the exit)")
print(f"peak RSS, windowed: median {statistics.median(rss):.0f} MB")
PY
