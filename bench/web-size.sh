#!/usr/bin/env bash
# The browser version's budget: everything the page loads (page, code, data), compressed
# with brotli (at most 0.8 MB) and gzip (at most 1.0 MB), and the time from page load to the
# interactive map from 127.0.0.1 (at most 1.0 s), split into download, compile, set-up and
# first frame. Builds build-web/ first. Exits non-zero when over budget.
#   bench/web-size.sh [runs]     (default 3 page loads; the best is reported)
set -euo pipefail
cd "$(dirname "$0")/.."
WEB_DIR=${WEB_DIR:-build-web}
scripts/web.sh >/dev/null
site=$WEB_DIR/site
raw=0 br=0 gz=0
printf '%-16s %10s %10s %10s\n' file bytes brotli gzip
for f in "$site"/index.html "$site"/badgetrail.js "$site"/badgetrail.wasm "$site"/badgetrail.data; do
  r=$(stat -c %s "$f")
  b=$(brotli -c -q 11 "$f" | wc -c)
  g=$(gzip -c -9 "$f" | wc -c)
  printf '%-16s %10d %10d %10d\n' "$(basename "$f")" "$r" "$b" "$g"
  raw=$((raw + r)) br=$((br + b)) gz=$((gz + g))
done
printf '%-16s %10d %10d %10d\n' total "$raw" "$br" "$gz"
over=0
[ "$br" -le 800000 ] || { echo "over budget: brotli $br > 800000 bytes"; over=1; }
[ "$gz" -le 1000000 ] || { echo "over budget: gzip $gz > 1000000 bytes"; over=1; }
BADGETRAIL_WEB_DIR=$WEB_DIR node bench/web-load.mjs "${1:-3}" || over=1
exit $over
