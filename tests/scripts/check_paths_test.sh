#!/usr/bin/env bash
# The path check: each fault in the bad fixture is reported with its file and line, and the
# good fixture (includes inside the tree, Debian's folders in build files) passes.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-paths.sh"
data="$here/../data/check-paths"
fail=0
out=$("$check" "$data/bad" 2>&1) && { echo "the bad fixture passed"; fail=1; }
for want in "src/Profiled.cpp:2: includes an absolute path (/tmp/stp.h)" \
            "src/Climbs.h:1: includes ../../../../outside.h, which is outside the repo" \
            "CMakeLists.txt:1: names a path of one machine (/home/dev/include)"; do
  grep -qF "$want" <<<"$out" || { echo "missing: $want"; fail=1; }
done
grep -q "Profiled.cpp:1:" <<<"$out" && { echo "a plain include was reported"; fail=1; }
"$check" "$data/good" >/dev/null 2>&1 || { echo "the good fixture failed:"; "$check" "$data/good"; fail=1; }
[ $fail -eq 0 ] && echo "check-paths fixtures: ok"
exit $fail
