#!/usr/bin/env bash
# Takes the window screenshots shown in the README (docs/screenshots/*.png): every view of
# Quilto in its window, on a virtual X server, on Sunday 13 December 2026 at 10:08:30.
#
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$REPO/build}"
cmake --build "$BUILD" -j2 --target window_shots
mkdir -p "$REPO/docs/screenshots"
SDL_AUDIODRIVER=dummy "$BUILD/window_shots" "$REPO/docs/screenshots" "$REPO/docs/QUILTO.DOC"
