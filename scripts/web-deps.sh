#!/usr/bin/env bash
# The browser build's tools and libraries, once: Debian's emscripten, Chromium and brotli,
# playwright-core from npm (for the browser test), and SDL2 and Bullet built with emcc from
# Debian's source packages. Everything built lands in $WEB_DIR/deps (default build-web/deps)
# and is reused while it is there.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
WEB_DIR=${WEB_DIR:-build-web}
DEPS=$ROOT/$WEB_DIR/deps
mkdir -p "$DEPS"

PKGS=(emscripten chromium brotli dpkg-dev npm)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm may come with a node from elsewhere; only a missing npm command matters.
if command -v npm >/dev/null; then missing=("${missing[@]/npm}"); fi
read -r -a missing <<<"${missing[*]}"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}" || {
    $SUDO apt-get update || true
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; }
fi

# playwright-core drives the browser test; its own browser download is not used. 1.57 runs on
# Debian 12's own Node 18 (newer releases want Node 20).
if [ ! -d "$DEPS/node/node_modules/playwright-core" ]; then
  mkdir -p "$DEPS/node"
  (cd "$DEPS/node" && { [ -f package.json ] || echo '{"private":true}' >package.json; } &&
    npm install --no-audit --no-fund --silent playwright-core@1.57 >/dev/null)
fi

# Debian's source packages, through a private source list made from the machine's own
# apt sources (each deb line as deb-src), so nothing about the host is written down here.
fetch_source() {  # package, folder glob
  local pkg=$1 apt=$DEPS/apt
  ls -d "$DEPS/src/"$2 >/dev/null 2>&1 && return 0
  mkdir -p "$apt/parts" "$apt/lists/partial" "$DEPS/src"
  rm -f "$apt/parts/"*
  [ -f /etc/apt/sources.list ] && grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$apt/parts/main.list" || true
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' >>"$apt/parts/main.list" || true
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt/parts/$(basename "$f")"
  done
  local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
              -o "Dir::State::Lists=$apt/lists" -o APT::Sandbox::User=root)
  [ -n "$(ls "$apt/lists" 2>/dev/null | grep -v partial)" ] || apt-get "${opts[@]}" update -qq
  (cd "$DEPS/src" && apt-get "${opts[@]}" source -qq "$pkg" >/dev/null)
}

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if [ ! -f "$DEPS/lib/libSDL2.a" ]; then
  fetch_source libsdl2 'libsdl2-2*/'
  src=$(ls -d "$DEPS/src/"libsdl2-2*/ | head -1)
  echo "Building SDL2 for the browser (a few minutes, once)"
  emcmake cmake -S "$src" -B "$DEPS/sdl2-build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$DEPS" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_THREADS=OFF \
    -DSDL_TEST=OFF >"$DEPS/sdl2-configure.log" 2>&1 || { tail -30 "$DEPS/sdl2-configure.log"; exit 1; }
  cmake --build "$DEPS/sdl2-build" >"$DEPS/sdl2-build.log" 2>&1 || { tail -30 "$DEPS/sdl2-build.log"; exit 1; }
  cmake --install "$DEPS/sdl2-build" >/dev/null
fi

if [ ! -f "$DEPS/lib/libBullet.a" ]; then
  fetch_source bullet 'bullet-3*/'
  src=$(ls -d "$DEPS/src/"bullet-3*/ | head -1)
  echo "Building Bullet for the browser"
  mkdir -p "$DEPS/bullet-build" "$DEPS/include/bullet" "$DEPS/lib"
  objs=() pids=()
  for u in btLinearMathAll btBulletCollisionAll btBulletDynamicsAll; do
    o=$DEPS/bullet-build/$u.o
    em++ -O2 -fexceptions -I"$src/src" -c "$src/src/$u.cpp" -o "$o" &
    objs+=("$o") pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
  emar rcs "$DEPS/lib/libBullet.a" "${objs[@]}"
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$DEPS/include/bullet/" \;)
fi
