#!/usr/bin/env bash
# Frames per second of every scene in a real window under Xvfb with Mesa's software renderer
# (llvmpipe) at 1280x720: bench/fps.sh [SECONDS] [BINARY]. A windowed run's game time follows the
# clock, so the state lines of the trace (every 60 frames) give the rate; the first two seconds
# (start-up, first uploads) are left out and the median of the rest is reported. SCENES="Map Scene3"
# measures only those.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_RUN=${1:-8}
BIN=${2:-build/badgetrail}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
uptime
for scene in ${SCENES:-Map Scene1 Scene2 Scene3 Scene4 Scene5 Scene6 Showcase}; do
  start=()
  [[ $scene != Map ]] && start=(--scene "$scene")
  rm -rf "$WORK/settings"
  xvfb-run -a -s "-screen 0 1280x720x24" timeout $((SECONDS_RUN + 20)) "$BIN" "${start[@]}" --size 1280x720 \
    --seconds "$SECONDS_RUN" --state-hash --trace "$WORK/$scene.jsonl" --settings "$WORK/settings" \
    >/dev/null 2>&1 || echo "$scene: exit $?" >&2
  python3 - "$WORK/$scene.jsonl" "$scene" <<'PY'
import json, statistics, sys
path, scene = sys.argv[1], sys.argv[2]
marks = []
for line in open(path):
    try: j = json.loads(line)
    except ValueError: continue
    if j.get("kind") == "state": marks.append((j["frame"], j["t"]))
marks = [m for m in marks if m[1] >= 2.0]
rates = [(b[0] - a[0]) / (b[1] - a[1]) for a, b in zip(marks, marks[1:]) if b[1] > a[1]]
if rates: print(f"{scene:9s} {statistics.median(rates):6.1f} fps (median of {len(rates)} spans of 60 frames; lowest {min(rates):.1f})")
else: print(f"{scene:9s} no measure (too few frames after the first two seconds)")
PY
done
