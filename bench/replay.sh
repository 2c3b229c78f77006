#!/usr/bin/env bash
# Whole-process headless replay of the rafting win from the map (48 s of game): median wall
# time of N runs, how many times faster than real time, and peak RSS. SCRIPT=full_trail replays
# the whole trail instead (about 193 s of game). Each run is timed from just before its fork
# to its reaping, with no helper process between, so the figure is the player's own.
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-9}
BIN=${BIN:-build/badgetrail}
SCRIPT=tests/data/scripts/${SCRIPT:-map_rafting_win}.txt
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
python3 - "$BIN" "$SCRIPT" "$N" "$WORK" <<'PY'
import os, re, shutil, statistics, subprocess, sys, time
binary, script, n, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
text = open(script).read()
# The script's first lines say how its session was started.
m = re.search(r"--dev --level ([0-9])", "\n".join(text.splitlines()[:3]))
start = ["--dev", "--level", m.group(1)] if m else []
settings = os.path.join(work, "settings")
cmd = [binary, "--headless", *start, "--script", script, "--settings", settings]

def run():
    shutil.rmtree(settings, ignore_errors=True)
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    t1 = time.perf_counter()
    if status != 0:
        sys.exit(f"{binary} exited with status {status}")
    return (t1 - t0) * 1000, usage.ru_maxrss / 1024

run()  # the file cache
runs = [run() for _ in range(n)]
walls = sorted(w for w, _ in runs)
# The script quits at its last line.
game = max(float(m.group(1)) for m in re.finditer(r"^at ([0-9.]+)", text, re.M))
med = statistics.median(walls)
print(f"headless replay of {script.split('/')[-1]} ({game:.1f} s of game): median {med:.1f} ms over {n} runs "
      f"({game * 1000 / med:.0f} times real time; all: {[round(w) for w in walls]})")
print(f"peak RSS, headless: median {statistics.median(r for _, r in runs):.0f} MB")
PY
