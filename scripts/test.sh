#!/usr/bin/env bash
# Runs every test: the suite in the release build and in the sanitizer build, then each fuzz
# target for a few seconds on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Many tests spend their time waiting on simulated devices and timers, not on the processor:
# twice as many test processes as cores keep the cores busy.
test_jobs=$((jobs * 2))
bash scripts/setup.sh
bash scripts/build.sh default
bash scripts/build.sh sanitize
echo "== sanitizer build"
ctest --test-dir build-sanitize -j "$test_jobs" --output-on-failure --timeout 300
bash scripts/fuzz-smoke.sh build-sanitize "${FUZZ_SECONDS:-2}"
echo "== release build"
ctest --test-dir build -j "$test_jobs" --output-on-failure --timeout 300
