#!/usr/bin/env bash
# Whole-process timing: from process start to the first drawn frame of the map in a window
# (under Xvfb when there is no display), then exit. Prints the median of N runs in ms.
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-9}
BIN=${BIN:-build/badgetrail}
SETTINGS=$(mktemp -d)
run() {
  local t0 t1
  t0=$(date +%s%N)
  "$BIN" --seconds 0 --settings "$SETTINGS" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000000 ))
}
if [ -z "${DISPLAY:-}" ] && [ -z "${BT_STARTUP_INNER:-}" ]; then
  exec env BT_STARTUP_INNER=1 xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
fi
run >/dev/null  # warm the file cache
times=$(for _ in $(seq "$N"); do run; done | sort -n)
median=$(echo "$times" | sed -n "$(( (N + 1) / 2 ))p")
echo "start-up to first frame: median ${median} ms over ${N} runs (all: $(echo $times))"
rm -rf "$SETTINGS"
