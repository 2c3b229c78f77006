#!/usr/bin/env bash
# Fuzzes every parser for SECONDS each (default 60) with libFuzzer, ASan and UBSan.
# A crashing input is kept in tests/fuzz/regressions/TARGET/, where the ordinary test suite
# replays it from then on, and the script fails.
# Usage: scripts/fuzz.sh [SECONDS]   (BUILD_DIR: the clang fuzz build, default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
BUILD_DIR=${BUILD_DIR:-build-fuzz}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_COMPILER=clang-14 -DBADGETRAIL_FUZZ=ON -DBADGETRAIL_BENCH=OFF >/dev/null
fi
targets=(SceneFile AssetFile InputScript SettingsFile)
cmake --build "$BUILD_DIR" --target "${targets[@]/#/fuzz_}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} BT_HEADLESS=1
found=0
for t in "${targets[@]}"; do
  work="$BUILD_DIR/fuzzing/$t"
  mkdir -p "$work/corpus" "$work/crashes"
  cp -n tests/fuzz/corpus/"$t"/* "$work/corpus/" 2>/dev/null || true
  echo "== fuzz_$t for ${SECONDS_EACH}s"
  if ! "$BUILD_DIR/tests/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$work/crashes/" -print_final_stats=1 "$work/corpus" >"$work/log" 2>&1; then
    found=1
  fi
  grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec|^#[0-9]+ *DONE|cov:" "$work/log" | tail -3 || true
  for crash in "$work"/crashes/*; do
    [ -e "$crash" ] || continue
    mkdir -p "tests/fuzz/regressions/$t"
    cp "$crash" "tests/fuzz/regressions/$t/"
    echo "fuzz_$t: crashing input kept as tests/fuzz/regressions/$t/$(basename "$crash")" >&2
    found=1
  done
  if [ $found -ne 0 ]; then tail -40 "$work/log" >&2; fi
done
exit $found
