#!/usr/bin/env bash
# Screenshots of every scene at two screen sizes and a few moments, headless, so two builds can
# be compared picture by picture: bench/shots.sh DIR [BINARY]; then bench/shots.sh compare A B
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} == compare ]]; then
  python3 - "$2" "$3" <<'PY'
import os, sys, zlib, struct
def pixels(path):
    data = open(path, 'rb').read()
    pos, idat, w, h = 8, b'', 0, 0
    while pos < len(data):
        n, = struct.unpack('>I', data[pos:pos + 4]); kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]; pos += 12 + n
        if kind == b'IHDR': w, h = struct.unpack('>II', body[:8]); ch = {6: 4, 2: 3}[body[9]]
        elif kind == b'IDAT': idat += body
    raw, out, stride, prev = zlib.decompress(idat), bytearray(), w * ch, bytearray(w * ch)
    for y in range(h):
        f, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - ch] if i >= ch else 0; b = prev[i]; c = prev[i - ch] if i >= ch else 0
            if f == 1: row[i] = (row[i] + a) & 255
            elif f == 2: row[i] = (row[i] + b) & 255
            elif f == 3: row[i] = (row[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += row; prev = row
    return w, h, ch, out
a, b, bad = sys.argv[1], sys.argv[2], 0
for name in sorted(os.listdir(a)):
    if not name.endswith('.png'): continue
    wa, ha, ca, pa = pixels(os.path.join(a, name)); wb, hb, cb, pb = pixels(os.path.join(b, name))
    if (wa, ha) != (wb, hb): print(f'{name}: size differs'); bad += 1; continue
    diff = sum(1 for i in range(0, len(pa), ca) if pa[i:i + 3] != pb[i:i + 3])
    worst = max((abs(x - y) for x, y in zip(pa, pb)), default=0)
    print(f'{name}: {"same" if diff == 0 else f"{diff} pixels differ (largest {worst})"}')
    bad += diff > 0
print(f'{bad} of the pictures differ')
PY
  exit 0
fi
OUT=${1:?usage: bench/shots.sh DIR [BINARY] | bench/shots.sh compare DIR_A DIR_B}
BIN=${2:-build/badgetrail}
mkdir -p "$OUT"
SETTINGS=$(mktemp -d)
trap 'rm -rf "$SETTINGS"' EXIT
run() {  # name, size, three moments, start options...
  local name=$1 size=$2 t1=$3 t2=$4 t3=$5; shift 5
  rm -rf "$SETTINGS"/*
  "$BIN" --headless "$@" --size "$size" --seconds "$t3.2" --settings "$SETTINGS" \
    --screenshot "$OUT/$name-$size-1.png@$t1" --screenshot "$OUT/$name-$size-2.png@$t2" \
    --screenshot "$OUT/$name-$size-3.png@$t3" >/dev/null 2>&1 || echo "$name $size: exit $?" >&2
}
for size in 1280x720 800x1280; do
  run Map "$size" 1 2.5 4
  for s in Scene1 Scene2 Scene3 Scene4 Scene5 Scene6 Showcase; do run "$s" "$size" 1 2.5 4 --scene "$s"; done
  # A level over the map, as the game plays it.
  run Level3 "$size" 4 6 9 --dev --level 3 --script tests/data/scripts/map_rafting_win.txt
done
ls "$OUT"/*.png | wc -l
