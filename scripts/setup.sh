#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need (only those that are
# missing), then configures and builds. Usage: scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

packages=(
  cmake ninja-build g++ clang pkg-config python3
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev libqt6webenginecore6-bin libqt6webengine6-data
  libcurl4-openssl-dev libminizip-dev zlib1g-dev libstb-dev rapidjson-dev libpugixml-dev
  libgtest-dev libgmock-dev libxcb1-dev libsqlite3-dev
  fonts-noto-cjk xvfb xauth xdotool x11-utils imagemagick openbox openssl ca-certificates iproute2 gdb
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The demo and the tests use a build whose settings point at the loopback service in tests/servers.
cmake -S "$root" -B "$build" -G Ninja \
  -DTOLVEX_NODE_LIST_URL=http://127.0.0.1:18080/api2/1/cdnnodes \
  -DTOLVEX_DEFAULT_START_URL=http://127.0.0.1:18081/ \
  -DTOLVEX_FALLBACK_NODE_URL=http://127.0.0.1:18082/ \
  "$@"
# SETUP_TARGETS limits the build to some targets.
cmake --build "$build" -j "$(nproc)" ${SETUP_TARGETS:+--target $SETUP_TARGETS}
