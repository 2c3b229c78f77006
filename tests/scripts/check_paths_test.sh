#!/usr/bin/env bash
# The path check: each fault in a bad tree is reported with its file and line, and the good
# tree (includes inside the tree, Debian's folders in build files) passes. The bad tree is
# written here, naming this run's own temporary folder, so that no path of any machine is
# kept in the repo.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-paths.sh"
good="$here/../data/check-paths/good"
bad=$(mktemp -d)
trap 'rm -rf "$bad"' EXIT
mkdir -p "$bad/src"
printf '#include "ok.h"\n#include "%s/stp.h"\nint x;\n' "$bad" > "$bad/src/Profiled.cpp"
printf '#include "../../../../outside.h"\n' > "$bad/src/Climbs.h"
printf 'include_directories(%s/include)\n' "$bad" > "$bad/CMakeLists.txt"
fail=0
out=$("$check" "$bad" 2>&1) && { echo "the bad tree passed"; fail=1; }
for want in "src/Profiled.cpp:2: includes an absolute path ($bad/stp.h)" \
            "src/Climbs.h:1: includes ../../../../outside.h, which is outside the repo" \
            "CMakeLists.txt:1: names a path of one machine ($bad/include)"; do
  grep -qF "$want" <<<"$out" || { echo "missing: $want"; echo "$out"; fail=1; }
done
grep -q "Profiled.cpp:1:" <<<"$out" && { echo "a plain include was reported"; fail=1; }
"$check" "$good" >/dev/null 2>&1 || { echo "the good tree failed:"; "$check" "$good"; fail=1; }
[ $fail -eq 0 ] && echo "check-paths: ok"
exit $fail
