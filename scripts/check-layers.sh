#!/usr/bin/env bash
# Fails when a source file includes a module that its library does not link, so that a
# lower layer can never reach up into a higher one. The build runs this before compiling.
# Usage: scripts/check-layers.sh TABLE ROOT
# Each line of TABLE (written by cmake/Modules.cmake from the link graph) is
#   DIR PREFIX RECURSE MAYUSE...
# DIR: the files' folder in ROOT; PREFIX: how others include it ("-" for none);
# RECURSE: 1 to check subfolders too; MAYUSE: the include folders it may name.
set -euo pipefail
table=$1
root=$2
declare -A known=()
while read -r dir prefix rec uses; do
  [ "$prefix" = "-" ] || known[$prefix]=1
done <"$table"
failed=0
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'
while read -r dir prefix rec uses; do
  declare -A allowed=()
  for u in $uses; do allowed[$u]=1; done
  depth=(-maxdepth 1)
  [ "$rec" = 1 ] && depth=()
  mapfile -d '' files < <(find "$root/$dir" "${depth[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
  [ "${#files[@]}" -gt 0 ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    n=${rest%%:*}
    [[ "${rest#*:}" =~ $include_re ]] || continue
    inc=${BASH_REMATCH[1]}
    folder=${inc%/*}
    [ "$folder" != "$inc" ] || continue
    if [ -n "${known[$folder]:-}" ] && [ -z "${allowed[$folder]:-}" ]; then
      echo "${file#"$root"/}:$n: includes \"$inc\", but ${dir} may use only: ${uses}" >&2
      failed=1
    fi
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}" || true)
  unset allowed
done <"$table"
if [ "$failed" = 1 ]; then
  echo "A module may include only itself and the modules it links (see cmake/Modules.cmake)." >&2
  exit 1
fi
