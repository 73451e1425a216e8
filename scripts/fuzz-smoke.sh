#!/usr/bin/env bash
# Runs each fuzz target of a build for a few seconds, seeded from fuzz/corpus/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
seconds=${2:-5}
export ASAN_OPTIONS=${ASAN_OPTIONS:-new_delete_type_mismatch=0}
shopt -s nullglob
status=0
count=0
for bin in "$build"/fuzz/bin/*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  work=$(mktemp -d)
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  if "$bin" -max_total_time="$seconds" -print_final_stats=0 "$work" "${seeds[@]}" >"$work.log" 2>&1; then
    echo "fuzz $name: ok"
  else
    echo "fuzz $name: FAILED" >&2
    tail -n 40 "$work.log" >&2
    status=1
  fi
  count=$((count + 1))
  rm -rf "$work" "$work.log"
done
echo "fuzz targets run: $count"
exit $status
