#!/usr/bin/env bash
# Installs what Quilto needs to build and test on Debian 12 (run as root).
set -euo pipefail
packages=(g++ cmake make libgtest-dev libgmock-dev tmux)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
