#!/usr/bin/env bash
# Configures and builds one tree.
#   scripts/build.sh                 release build with tests and benchmarks in build/
#   scripts/build.sh sanitize        clang build with ASan/UBSan and the fuzz targets in build-sanitize/
#   scripts/build.sh tsan            clang build with ThreadSanitizer in build-tsan/
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-default}
jobs=$(nproc)
launcher=()
# ccache takes sources built with a precompiled header only when told that the header's macros
# and time stamps may be trusted.
ccache="env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
command -v ccache >/dev/null &&
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER="$ccache" -DCMAKE_CXX_COMPILER_LAUNCHER="$ccache")
case "$kind" in
  default)
    dir=build
    cmake -S . -B "$dir" -DBENCH=ON "${launcher[@]}" >/dev/null ;;
  sanitize)
    dir=build-sanitize
    CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined -DFUZZ=ON \
      "${launcher[@]}" >/dev/null ;;
  tsan)
    dir=build-tsan
    CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=thread \
      "${launcher[@]}" >/dev/null ;;
  *) echo "usage: $0 [default|sanitize|tsan]" >&2; exit 2 ;;
esac
cmake --build "$dir" -j "$jobs"
