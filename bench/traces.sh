#!/usr/bin/env bash
# Replays every recorded script headless with a state hash and writes one trace per script into
# DIR, so two builds can be compared with `diff -r`: bench/traces.sh DIR [BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:?usage: bench/traces.sh DIR [BINARY]}
BIN=${2:-build/badgetrail}
mkdir -p "$OUT"
SETTINGS=$(mktemp -d)
trap 'rm -rf "$SETTINGS"' EXIT
for script in tests/data/scripts/*.txt; do
  name=$(basename "$script" .txt)
  head=$(head -3 "$script")
  # The first lines say how the session was started.
  if [[ $head =~ --dev\ --level\ ([0-9]) ]]; then start=(--dev --level "${BASH_REMATCH[1]}")
  elif [[ $head =~ (Scene[0-9]) ]]; then start=(--scene "${BASH_REMATCH[1]}")
  else start=()
  fi
  rm -rf "$SETTINGS"/*
  "$BIN" --headless "${start[@]}" --script "$script" --state-hash --settings "$SETTINGS" \
    --trace "$OUT/$name.jsonl" >/dev/null 2>&1 || echo "$name: exit $?" >&2
done
ls "$OUT" | wc -l
