#!/usr/bin/env bash
# Soak: CYCLES (default 500) headless players, each playing the whole trail from the map: every
# level lost and retried from its result panel (all but cooking, which has no losing move, and
# archery, whose retried target drifts otherwise), then won; the finale; "Play again". Prints
# the peak resident memory of each cycle and fails when a cycle did not earn its six badges,
# when the peak of a later cycle is more than SLACK_MB (default 8) above the first WARM cycles'
# (default 5), or when a player reports an error or a leak.
#
#   bench/soak.sh [CYCLES]
#   PLAYER=build-lsan/badgetrail bench/soak.sh 3     # a LeakSanitizer build (-DBADGETRAIL_SANITIZE=ON)
#
# One process a cycle: the archery target's drift comes from the seeded random numbers, so a
# second round in the same process would meet another drift than the recorded shots. Adverts
# are off for the same reason (whether one shows depends on the time since the last).
# CYCLE_SCRIPT reuses a cycle made before by scripts/make_trail_script.py --lose --ads off;
# JOBS (default 4) players run at once; OUT (default soak-rss.csv in the work folder) gets
# "cycle,peak_rss_kb".
set -euo pipefail
cd "$(dirname "$0")/.."
CYCLES=${1:-500}
PLAYER=${PLAYER:-build/badgetrail}
work=$(mktemp -d -t bt-soak-XXXXXX)
cycle=${CYCLE_SCRIPT:-$work/cycle.txt}
if [ ! -f "$cycle" ]; then
  echo "== making one cycle's script (lose, retry, win on the levels)"
  scripts/make_trail_script.py "$PLAYER" "$cycle" --lose --ads off
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan-suppressions.txt:print_suppressions=0}
echo "== $CYCLES cycles ($PLAYER, ${JOBS:-4} at once)"
python3 - "$PLAYER" "$cycle" "$CYCLES" "$work" "${OUT:-$work/soak-rss.csv}" "${SLACK_MB:-8}" "${WARM:-5}" "${JOBS:-4}" <<'PY'
import concurrent.futures, json, os, shutil, subprocess, sys, time

player, cycle, cycles, work, out, slack_mb, warm, jobs = sys.argv[1:9]
cycles, slack_mb, warm, jobs = int(cycles), float(slack_mb), int(warm), int(jobs)
quit_at = max(float(l.split()[1]) for l in open(cycle) if l.startswith("at ") and l.split()[2] == "quit")

def run(k):
    d = os.path.join(work, f"c{k}")
    os.makedirs(d, exist_ok=True)
    tr = os.path.join(d, "t.jsonl")
    p = subprocess.run(["/usr/bin/time", "-f", "%M", player, "--headless", "--ads", "off", "--settings",
                        os.path.join(d, "settings"), "--script", cycle, "--trace", tr],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    err = p.stderr.strip().splitlines()
    rss = int(err[-1]) if err and err[-1].isdigit() else 0
    counts = {"win": 0, "lose": 0, "badge": 0, "finale": 0}
    if os.path.exists(tr):
        for l in open(tr):
            e = json.loads(l)
            if e.get("kind") == "sound" and e.get("name") in counts:
                counts[e["name"]] += 1
            if e.get("kind") == "log" and e.get("text") == "All six badges earned!":
                counts["finale"] += 1
    shutil.rmtree(d)
    return p.returncode, rss, counts, err[:-1]

start = time.monotonic()
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    results = list(pool.map(run, range(cycles)))
wall = time.monotonic() - start
mb = [r[1] / 1024 for r in results]
with open(out, "w") as f:
    f.write("cycle,peak_rss_kb\n")
    for i, r in enumerate(results):
        f.write(f"{i + 1},{r[1]}\n")
for i in range(cycles):
    if i < 5 or (i + 1) % 100 == 0 or i == cycles - 1:
        print(f"cycle {i + 1:4d}: peak RSS {mb[i]:7.1f} MB")
want = {"win": 6, "lose": 4, "badge": 6, "finale": 1}
bad = [i + 1 for i, r in enumerate(results) if r[0] != 0 or r[2] != want]
print(f"{cycles} cycles of {quit_at:g} game s in {wall:.0f} s wall with {jobs} at once; "
      f"{cycles * quit_at / wall:.0f} game s per wall s; peak RSS min {min(mb):.1f}, max {max(mb):.1f} MB")
ok = not bad
if bad:
    print(f"cycles that failed or lacked their 6 wins, 4 losses, 6 badges and finale: {bad[:10]}")
    print("".join(l + "\n" for l in results[bad[0] - 1][3][-20:]), end="")
if cycles > warm:
    base, top = max(mb[:warm]), max(mb[warm:])
    print(f"first {warm} cycles: up to {base:.1f} MB; later: up to {top:.1f} MB (allowed +{slack_mb:g})")
    ok = ok and top - base <= slack_mb
leaks = [l for r in results for l in r[3] if "LeakSanitizer" in l or "ERROR: AddressSanitizer" in l]
print("sanitizer reports: " + ("; ".join(leaks[:5]) if leaks else "none"))
print(f"per-cycle figures: {out}")
sys.exit(0 if ok and not leaks else 1)
PY
