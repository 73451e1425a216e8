#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine. Idempotent; quiet on success.
set -euo pipefail
packages=(g++ make cmake pkg-config ccache clang libclang-rt-14-dev
          liblog4cxx-dev libssl-dev libconfig-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          util-linux mount python3 python3-nmea2 geographiclib-tools
          gpsd)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
log=$(mktemp)
if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
