#!/usr/bin/env bash
# Whole-process headless replay of the rafting win from the map (48 s of game): median wall
# time of N runs, how many times faster than real time, and peak RSS. SCRIPT=full_trail replays
# the whole trail instead (about 193 s of game).
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-9}
BIN=${BIN:-build/badgetrail}
SCRIPT=tests/data/scripts/${SCRIPT:-map_rafting_win}.txt
# The script's first lines say how its session was started.
START=()
[[ $(head -3 "$SCRIPT") =~ --dev\ --level\ ([0-9]) ]] && START=(--dev --level "${BASH_REMATCH[1]}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
run() {
  local i=$1 t0 t1
  rm -rf "$WORK/settings"
  t0=$(date +%s%N)
  /usr/bin/time -f %M -o "$WORK/rss.$i" "$BIN" --headless "${START[@]}" --script "$SCRIPT" \
    --settings "$WORK/settings" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000 )) >"$WORK/wall.$i"
}
run warm
for i in $(seq "$N"); do run "$i"; done
python3 - "$WORK" "$N" "$SCRIPT" <<'PY'
import re, statistics, sys
work, n, script = sys.argv[1], int(sys.argv[2]), sys.argv[3]
walls = sorted(int(open(f"{work}/wall.{i}").read()) / 1000 for i in range(1, n + 1))
rss = [int(open(f"{work}/rss.{i}").read().split()[-1]) / 1024 for i in range(1, n + 1)]
# The script quits at its last line.
game = max(float(m.group(1)) for m in re.finditer(r"^at ([0-9.]+)", open(script).read(), re.M))
med = statistics.median(walls)
print(f"headless replay of {script.split('/')[-1]} ({game:.1f} s of game): median {med:.1f} ms over {n} runs "
      f"({game * 1000 / med:.0f} times real time; all: {[round(w) for w in walls]})")
print(f"peak RSS, headless: median {statistics.median(rss):.0f} MB")
PY
