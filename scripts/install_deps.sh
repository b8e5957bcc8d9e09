#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the terminal need, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-14 libclang-rt-14-dev clang-format-14
  qt6-base-dev libgl1-mesa-dev zlib1g-dev libexpat1-dev libsodium-dev libasound2-dev libx11-dev libxtst-dev libxdamage-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-wqy-zenhei xvfb xauth tzdata xdotool imagemagick
  microsocks dante-server tinyproxy chrony nginx-light
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# Packages must not start daemons: proxies and time servers run only when a test starts them.
policy=/usr/sbin/policy-rc.d
placed_policy=0
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
  "${sudo_cmd[@]}" chmod 755 "$policy"
  placed_policy=1
fi
trap '[ $placed_policy -eq 1 ] && "${sudo_cmd[@]}" rm -f "$policy"' EXIT

# Another apt or dpkg (an unattended upgrade, a second checkout's install) may hold the package locks: wait for
# it rather than fail. dpkg's frontend lock is waited for by apt itself; the package lists' lock by retrying.
lock_wait=600
apt_options=(-o "DPkg::Lock::Timeout=$lock_wait")
update_lists() {
  local waited=0 errors
  errors=$(mktemp)
  until "${sudo_cmd[@]}" apt-get "${apt_options[@]}" update -qq 2>"$errors"; do
    if [ $waited -ge $lock_wait ] || ! grep -q "Could not get lock" "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    echo "waiting for another package manager to finish" >&2
    sleep 5
    waited=$((waited + 5))
  done
  cat "$errors" >&2
  rm -f "$errors"
}

echo "installing: ${missing[*]}"
update_lists
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${apt_options[@]}" install -y -qq --no-install-recommends \
  "${missing[@]}"
