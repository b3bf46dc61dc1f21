#!/usr/bin/env bash
# Installs what Quilto needs on Debian 12 (run as root): to build and install the program, with
# --tests also what the test suite needs, with --package also what builds and checks the Debian
# package.
set -euo pipefail
# libical builds the iCalendar export, ncurses reads the terminfo entry; the window needs SDL2
# (its package brings Xlib's headers) and zlib to build, and the console fonts to run.
packages=(g++ cmake make pkg-config libical-dev libncurses-dev ncurses-bin libsdl2-dev zlib1g-dev
          console-setup-linux)
if [[ ${1-} == --package ]]; then
  packages+=(debhelper dpkg-dev lintian)
fi
if [[ ${1-} == --tests ]]; then
  # python3-vobject: a vCard reader of another project, to check the vCards we write.
  # dbus-daemon, libnotify4 and GIO: a session bus with a stand-in notification service, to
  # check that reminders reach it. radicale, vdirsyncer, khal, khard: the peers the sync tests
  # run against. xdotool and strace: the idle window's wake-ups (scripts/bench/run.sh wakeups).
  # clang and its runtime (libFuzzer and the sanitizers) build the fuzz targets (scripts/fuzz.sh).
  packages+=(libgtest-dev libgmock-dev tmux clang-format python3 python3-vobject xvfb dbus-daemon
             libnotify4 libglib2.0-dev radicale vdirsyncer khal khard xdotool strace clang
             libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
