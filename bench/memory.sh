#!/usr/bin/env bash
# Memory on the map and in every level: peak RSS of a headless run and of a windowed one (under
# Xvfb when there is no display), and "ours" apart from the graphics driver's: the heap a
# headless run uses at most (it holds no driver) plus the bytes of textures and GPU buffers the
# windowed run uploaded. Each scene runs SECONDS of game time: bench/memory.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_RUN=${1:-4}
BIN=${BIN:-build/badgetrail}
if [ -z "${DISPLAY:-}" ] && [ -z "${BT_MEMORY_INNER:-}" ]; then
  exec env BT_MEMORY_INNER=1 xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
run() {  # name mode scene-args...
  local name=$1 mode=$2
  shift 2
  rm -rf "$WORK/settings"
  BADGETRAIL_MEMORY=1 /usr/bin/time -f "rss %M" -o "$WORK/$name.$mode.rss" \
    "$BIN" $([ "$mode" = headless ] && echo --headless) --size 1280x720 --seconds "$SECONDS_RUN" \
    --settings "$WORK/settings" "$@" >/dev/null 2>"$WORK/$name.$mode.err" || { echo "$name $mode: failed" >&2; cat "$WORK/$name.$mode.err" >&2; }
}
SCENES="Map Scene1 Scene2 Scene3 Scene4 Scene5 Scene6"
for s in $SCENES; do
  args=()
  [ "$s" != Map ] && args=(--scene "$s")
  run "$s" headless "${args[@]}"
  run "$s" windowed "${args[@]}"
done
python3 - "$WORK" $SCENES <<'PY'
import re, sys
work, scenes = sys.argv[1], sys.argv[2:]
def read(name, mode):
    rss = int(re.search(r"rss (\d+)", open(f"{work}/{name}.{mode}.rss").read()).group(1)) / 1024
    m = re.search(r"memory: heap (\d+) bytes now, (\d+) at most; uploaded to the GPU (\d+) bytes",
                  open(f"{work}/{name}.{mode}.err").read())
    return rss, [int(x) / 2**20 for x in m.groups()] if m else [0, 0, 0]
print(f"{'scene':8s} {'headless RSS':>13s} {'windowed RSS':>13s} {'heap (headless)':>16s} {'uploaded':>9s} {'ours':>7s}")
worst = 0
for s in scenes:
    hr, (_, hpeak, _) = read(s, "headless")
    wr, (_, _, up) = read(s, "windowed")
    ours = hpeak + up
    worst = max(worst, ours)
    print(f"{s:8s} {hr:10.1f} MB {wr:10.1f} MB {hpeak:13.1f} MB {up:6.1f} MB {ours:4.1f} MB")
print(f"ours at most {worst:.1f} MB (goal: 60 MB); the rest of the windowed RSS is the driver's")
PY
