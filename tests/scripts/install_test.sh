#!/usr/bin/env bash
# An installed player runs on its own: installed into an empty prefix, moved away from the
# build, it finds its assets and draws the map headless.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mv "$work/prefix" "$work/moved"
cd "$work"
BADGETRAIL_ASSETS= "$work/moved/bin/badgetrail" --headless --seconds 1 --settings "$work/settings" \
  --screenshot "$work/map.png@0.5" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
[ -s "$work/map.png" ] || { echo "no screenshot written"; cat "$work/log"; exit 1; }
# A map frame is not one flat colour.
size=$(stat -c %s "$work/map.png")
[ "$size" -gt 20000 ] || { echo "the screenshot is suspiciously small ($size bytes)"; exit 1; }
echo "installed player: map screenshot of $size bytes"
