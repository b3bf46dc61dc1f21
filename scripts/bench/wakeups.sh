#!/usr/bin/env bash
# How often the window program wakes up while idle: on the desktop (its clock ticks once a
# second) and in the month view (nothing changes, so nothing should wake it), with the program
# on a virtual X server of its own in a scratch folder. Needs Xvfb, xdotool and strace.
#
#   scripts/bench/run.sh wakeups [--build DIR] [--seconds S]
#
# Prints one line per screen: wake-ups a second, counted as the waits of all its threads (poll,
# sleeps, futexes, from strace) that slept 10 ms or more, so that ended an idle spell; and its
# voluntary context switches, from /proc, which also count the short waits inside a wake-up
# (SDL waits for the X server to answer after every change it sends). What must hold: at most
# 1 wake-up a second on the desktop, 0 in the month view.
set -euo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$REPO/build"
SECONDS_IDLE=20
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD="$2"; shift 2 ;;
    --seconds) SECONDS_IDLE="$2"; shift 2 ;;
    *) echo "bench wakeups: unknown option $1" >&2; exit 2 ;;
  esac
done
BUILD="$(cd "$BUILD" && pwd)"
[ -x "$BUILD/quilto-window" ] || { echo "bench wakeups: $BUILD/quilto-window is not built" >&2; exit 2; }
for tool in Xvfb xdotool strace; do
  command -v "$tool" >/dev/null || { echo "bench wakeups: needs $tool" >&2; exit 2; }
done

work="$(mktemp -d)"
xvfb_pid="" program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A server on a free display number: it writes the number it took.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '\n' <"$work/display")"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY

(cd "$work" && exec "$BUILD/quilto-window" --window >/dev/null 2>&1) &
program_pid=$!

switches() {
  local total=0 n
  for f in /proc/"$program_pid"/task/*/status; do
    n=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$f" 2>/dev/null || echo 0)
    total=$((total + ${n:-0}))
  done
  echo "$total"
}

measure() {
  local name=$1 before after woke
  sleep 3  # settled: drawn, and the window system's first events handled
  before=$(switches)
  sleep "$SECONDS_IDLE"
  after=$(switches)
  # Then the waits themselves, over as long again (tracing adds switches of its own).
  timeout -s INT "$SECONDS_IDLE" strace -f -T -qq -o "$work/trace" -p "$program_pid" \
    -e trace=poll,ppoll,select,pselect6,epoll_wait,epoll_pwait,nanosleep,clock_nanosleep,futex \
    2>/dev/null || true
  woke=$(awk -F'<' '/<[0-9.]+>$/ { t = $NF; sub(/>.*/, "", t); if (t + 0 >= 0.010) n++ }
                    END { print n + 0 }' "$work/trace")
  awk -v n="$name" -v w="$woke" -v d=$((after - before)) -v s="$SECONDS_IDLE" \
    'BEGIN { printf "%-12s %5.2f wake-ups a second (%d in %d s); %5.2f voluntary switches a second\n",
             n, w / s, w, s, d / s }'
}

measure desktop
window=$(xdotool search --sync --name '^Quilto$' | head -1)
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool type --window "$window" m
measure "month view"
