#!/usr/bin/env bash
# Fails when the build could depend on a file outside the repo and Debian's packages:
#  - an #include of an absolute path, or of a relative path that climbs out of the repo;
#  - an absolute path of somebody's machine in a build file (CMake files, scripts).
# System folders that Debian's packages fill (/usr, /etc, /dev, /proc, /bin) are allowed in
# build files; the build's own folders are named through CMake's variables, never spelled out.
# Usage: scripts/check-paths.sh [ROOT]   (default: the repo this script is in)
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"
if command -v git >/dev/null && git -C "$root" rev-parse --show-toplevel >/dev/null 2>&1 && [ "$(git -C "$root" rev-parse --show-toplevel)" = "$root" ]; then
  # The checker's own fixtures are wrong on purpose.
  list_files() { git ls-files --cached --others --exclude-standard -- "$@" ':!tests/data/check-paths'; }
else
  # Outside a checkout (a fixture, an unpacked archive): every file, matched like git's pathspecs.
  list_files() {
    find . -type f -not -path './build*' -not -path './tests/data/check-paths/*' | sed 's|^\./||' | while IFS= read -r p; do
      for pat in "$@"; do
        # shellcheck disable=SC2053
        if [[ "$p" == $pat || "$(basename "$p")" == $pat ]]; then echo "$p"; break; fi
      done
    done
  }
fi
failed=0
report() { echo "$1:$2: $3" >&2; failed=1; }

# Includes.
while IFS= read -r f; do
  [ -f "$f" ] || continue
  dir=$(dirname "$f")
  while IFS=: read -r line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*)[">].*/\1/' <<<"$text")
    if [[ "$target" == /* ]]; then
      report "$f" "$line" "includes an absolute path ($target): use a path inside the repo or a Debian package's header"
    elif [[ "$target" == *..* ]]; then
      resolved=$(realpath -m "$root/$dir/$target")
      [[ "$resolved" == "$root"/* ]] || report "$f" "$line" "includes $target, which is outside the repo"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$f" || true)
done < <(list_files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' '*.inl')

# Build files.
while IFS= read -r f; do
  [ -f "$f" ] || continue
  [ "$f" = "scripts/check-paths.sh" ] && continue
  while IFS=: read -r line text; do
    [[ "$text" =~ ^[[:space:]]*# ]] && continue
    path=$(grep -oE '(^|[^A-Za-z0-9_.$}/-])/(tmp|var/tmp|home|root|work|Users|mnt|media|opt|srv|scratch)(/[^[:space:]"'"'"')]*)?' <<<"$text" | head -1 | sed -E 's|^[^/]||')
    [ -n "$path" ] && report "$f" "$line" "names a path of one machine ($path): build files may only use the repo and system folders"
  done < <(grep -nE '/(tmp|var/tmp|home|root|work|Users|mnt|media|opt|srv|scratch)(/|[[:space:]"'"'"')]|$)' "$f" || true)
done < <(list_files 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' 'cmake/*' 'scripts/*' 'play' 'test' '.ci/*')

if [ "$failed" -ne 0 ]; then
  echo "check-paths: the build must use nothing outside the repo but Debian's packages" >&2
  exit 1
fi
echo "check-paths: no include or build path reaches outside the repo"
