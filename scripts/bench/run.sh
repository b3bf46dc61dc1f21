#!/usr/bin/env bash
# The one entry point of the measurements: runs the one named, passing on the rest.
#
#   scripts/bench/run.sh WHAT [ARGS...]
#
#   terminal    start-up, idle CPU and bytes, RSS and bytes per key in an 80x50 tmux pane
#               (terminal.sh: --bench DIR names the yardstick folder)
#   window      idle CPU of the desktop in a window beside the same in a tmux pane (window.py:
#               the quilto binary first)
#   wakeups     wake-ups a second of the idle window on the desktop and in the month view
#   agenda      time and instructions of a week's agenda
#   exchange    instructions of the agenda, a vCard import, a year's iCalendar export and start-up
#               with and without 1,200 files in the folder
#   wake-cost   what one wake-up costs on this machine, and whether it grows with memory held
#
# Results go to standard output, and (terminal) to measure/ in the build folder; nothing is
# written outside the repository but scratch folders, which are removed.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
what="${1-}"
[ $# -gt 0 ] && shift
case "$what" in
  terminal) exec bash "$HERE/terminal.sh" "$@" ;;
  window) exec python3 "$HERE/window.py" "$@" ;;
  wakeups) exec bash "$HERE/wakeups.sh" "$@" ;;
  agenda) exec bash "$HERE/agenda.sh" "$@" ;;
  exchange) exec bash "$HERE/exchange.sh" "$@" ;;
  wake-cost) exec bash "$HERE/wake-cost.sh" "$@" ;;
  *)
    sed -n '2,15p' "$0" >&2
    exit 2
    ;;
esac
