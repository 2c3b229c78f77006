#!/usr/bin/env bash
# The layering check on a small tree: includes that go up or sideways are reported with file,
# line and include; includes down the layers, of unknown folders and of the same folder pass;
# test folders are checked with their subfolders.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-layers.sh"
data="$here/../data/check-layers"
fail=0
out=$(bash "$check" "$data/layers.txt" "$data" 2>&1) && { echo "a tree with wrong-way includes passed"; fail=1; }
for want in 'src/low/Base.cpp:3: includes "high/Top.h", but src/low may use only: low' \
            'src/side/Side.cpp:2: includes "high/Top.h", but src/side may use only: low side' \
            'tests/low/BaseTest.cpp:2: includes "side/Side.h", but tests/low may use only: low'; do
  grep -qF "$want" <<<"$out" || { echo "missing: $want"; fail=1; }
done
n=$(grep -c ': includes ' <<<"$out")
[ "$n" -eq 3 ] || { echo "expected 3 reports, got $n:"; echo "$out"; fail=1; }
good=$(mktemp)
grep -v '^src/low \|^src/side \|^tests/' "$data/layers.txt" >"$good"
bash "$check" "$good" "$data" >/dev/null 2>&1 || { echo "a module using only what it links failed"; fail=1; }
rm -f "$good"
[ $fail -eq 0 ] && echo "check-layers fixture: ok"
exit $fail
