#!/usr/bin/env bash
# Soak: CYCLES (default 500) headless players, each playing the whole trail from the map: every
# level lost and retried from its result panel (all but cooking, which has no losing move, and
# archery, whose retried target drifts otherwise), then won; the finale; "Play again". Prints
# the peak resident memory of each cycle and fails when a cycle did not earn its six badges,
# when the peak of a later cycle is more than SLACK_MB (default 8) above the first WARM cycles'
# (default 5), or when a player reports an error or a leak. Then one player loses and retries the
# first level LOOPS times (default 300), its memory sampled as it goes.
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
status=0
python3 - "$PLAYER" "$cycle" "$CYCLES" "$work" "${OUT:-$work/soak-rss.csv}" "${SLACK_MB:-8}" "${WARM:-5}" "${JOBS:-4}" <<'PY' || status=1
import concurrent.futures, json, os, shutil, subprocess, sys, time

player, cycle, cycles, work, out, slack_mb, warm, jobs = sys.argv[1:9]
cycles, slack_mb, warm, jobs = int(cycles), float(slack_mb), int(warm), int(jobs)
quit_at = max(float(l.split()[1]) for l in open(cycle) if l.startswith("at ") and l.split()[2] == "quit")

def run(k):
    d = os.path.join(work, f"c{k}")
    os.makedirs(d, exist_ok=True)
    tr = os.path.join(d, "t.jsonl")
    p = subprocess.Popen([player, "--headless", "--ads", "off", "--settings", os.path.join(d, "settings"),
                          "--script", cycle, "--trace", tr],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    err = p.stderr.read().strip().splitlines()
    _, status, usage = os.wait4(p.pid, 0)  # the child's own peak, in KB
    p.returncode = os.waitstatus_to_exitcode(status)
    rss = usage.ru_maxrss
    counts = {"win": 0, "lose": 0, "badge": 0, "finale": 0}
    if os.path.exists(tr):
        for l in open(tr):
            e = json.loads(l)
            if e.get("kind") == "sound" and e.get("name") in counts:
                counts[e["name"]] += 1
            if e.get("kind") == "log" and e.get("text") == "All six badges earned!":
                counts["finale"] += 1
    shutil.rmtree(d)
    return p.returncode, rss, counts, err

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

# The same memory in one long process: the first level lost and retried LOOPS times (default
# 300) from the map. Nothing random in it, so the recorded loss repeats exactly.
LOOPS=${LOOPS:-300}
echo "== one player, the first level lost and retried $LOOPS times"
python3 - "$PLAYER" "$work" "$LOOPS" "${SLACK_MB:-8}" <<'PY' || status=1
import os, subprocess, sys, time
player, work, loops, slack_mb = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
cmds = []
for l in open("tests/data/scripts/map_survival_lose_retry.txt"):
    w = l.split("#", 1)[0].split()
    if w and w[2] not in ("quit",) and " ".join(w[2:]) != "tap PlayButton":
        cmds.append((float(w[1]), " ".join(w[2:])))
period = 26.033335 - 4.533334  # the retried level loads 21.5 s after the first
script = os.path.join(work, "loop.txt")
with open(script, "w") as f:
    f.write("at 3.2 tap PlayButton\n")
    for k in range(loops):
        for t, c in cmds:
            f.write(f"at {t + k * period:.4f} {c}\n")
    f.write(f"at {4.6 + loops * period + 10:.4f} quit\n")
tr = os.path.join(work, "loop.jsonl")
p = subprocess.Popen([player, "--headless", "--ads", "off", "--settings", os.path.join(work, "loop-settings"),
                      "--script", script, "--trace", tr], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
samples = []
while p.poll() is None:
    try:
        samples += [int(l.split()[1]) for l in open(f"/proc/{p.pid}/status") if l.startswith("VmRSS:")]
    except OSError:
        pass
    time.sleep(0.2)
err = p.stderr.read()
text = open(tr).read()
losses = text.count('"name":"lose"')
mb = [k / 1024 for k in samples]
tenth = max(1, len(mb) // 10)
early, late = max(mb[:tenth * 2]), max(mb[tenth * 2:]) if len(mb) > tenth * 2 else 0
print(f"{losses} losses of {loops}, exit {p.returncode}; RSS up to {early:.1f} MB in the first fifth, up to {late:.1f} MB after")
bad = p.returncode != 0 or losses != loops or late - early > slack_mb or "Sanitizer" in err
if "Sanitizer" in err:
    print(err[-2000:])
sys.exit(1 if bad else 0)
PY
rm -rf "$work/loop.txt" "$work/loop.jsonl" "$work/loop-settings"
exit $status
