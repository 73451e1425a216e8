#!/usr/bin/env bash
# Runs each fuzz target of a build for a few seconds, seeded from fuzz/corpus/<target>/. The
# targets run side by side, one per core; each reports when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
seconds=${2:-5}
jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-new_delete_type_mismatch=0}
shopt -s nullglob

# Runs one target; its report is written in one piece so that reports of targets ending at the
# same time do not interleave.
run_one() {
  local bin=$1 name work seeds=() report
  name=$(basename "$bin")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  if "$bin" -max_total_time="$seconds" -print_final_stats=0 "$work" "${seeds[@]}" >"$work.log" 2>&1; then
    echo "fuzz $name: ok"
    rm -rf "$work" "$work.log"
    return 0
  fi
  report=$(printf 'fuzz %s: FAILED\n' "$name"; tail -n 40 "$work.log")
  printf '%s\n' "$report" >&2
  rm -rf "$work" "$work.log"
  return 1
}

status=0
count=0
running=0
for bin in "$build"/fuzz/bin/*; do
  [ -x "$bin" ] || continue
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_one "$bin" &
  running=$((running + 1))
  count=$((count + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
echo "fuzz targets run: $count"
exit $status
