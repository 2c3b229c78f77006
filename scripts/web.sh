#!/usr/bin/env bash
# Builds the browser version into build-web/ (or $WEB_DIR): the page, the game as
# WebAssembly and its data, all in build-web/site/. Extra arguments go to cmake --build.
# Release (-O3) rather than -Os: the pictures drawn at start-up take a third of the time
# for 5% more compressed code.
set -euo pipefail
cd "$(dirname "$0")/.."
export WEB_DIR=${WEB_DIR:-build-web}
scripts/web-deps.sh
# Debian's emcc needs its node modules (acorn) for optimised links.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -f "$WEB_DIR/build.ninja" ]; then
  emcmake cmake -S . -B "$WEB_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBADGETRAIL_TESTS=OFF -DBADGETRAIL_BENCH=OFF >"$WEB_DIR/configure.log" 2>&1 ||
    { tail -40 "$WEB_DIR/configure.log"; exit 1; }
fi
cmake --build "$WEB_DIR" --target web "$@"
echo "The browser version is in $WEB_DIR/site/"
