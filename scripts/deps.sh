#!/usr/bin/env bash
# Installs the Debian 12 packages the suite needs to build, run and test, when missing.
#   deps.sh                  what the build and the tests need
#   deps.sh virtual-display  also the virtual X server and the VNC server that run.sh
#                            uses on a machine without a display
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config python3
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
  lrzsz socat poppler-utils libxml2-utils dbus dbus-bin libglib2.0-bin fonts-dejavu-core fonts-liberation
)
for extra in "$@"; do
  case "$extra" in
    virtual-display) packages+=(xvfb x11vnc xauth) ;;
    *) echo "deps.sh: unknown group: $extra" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
