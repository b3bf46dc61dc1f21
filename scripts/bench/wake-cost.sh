#!/usr/bin/env bash
# What one wake-up of an idle program costs on this machine, and whether it grows with the
# pages the program holds (on some virtual machines the hypervisor's page-table shadowing
# charges each wake-up for the resident pages; on others it does not). This tells which kind
# of machine the idle figures of scripts/bench/window.py come from.
#
#   scripts/bench/run.sh wake-cost [--wakeups-per-second N] [--seconds S]
#
# A small C program holds M MiB of touched memory (none, 16 MiB dense, 256 MiB with one page
# per 2 MiB, so 128 page tables), then sleeps in poll and wakes N times a second; its CPU time
# from /proc schedstat over S seconds, divided by the wake-ups, is the cost of one. Each case
# runs twice, interleaved. Needs a C compiler.
set -euo pipefail
RATE=1
SECONDS_EACH=20
while [ $# -gt 0 ]; do
  case "$1" in
    --wakeups-per-second) RATE="$2"; shift 2 ;;
    --seconds) SECONDS_EACH="$2"; shift 2 ;;
    *) echo "usage: $0 [--wakeups-per-second N] [--seconds S]" >&2; exit 2 ;;
  esac
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/hold.c" <<'EOF'
#include <poll.h>
#include <stdlib.h>
#include <sys/mman.h>
/* hold MIB STRIDE RATE: touch one byte every STRIDE bytes of MIB MiB, then wake RATE times a
   second forever. */
int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const size_t size = (size_t)atol(argv[1]) << 20, stride = (size_t)atol(argv[2]);
  const int rate = atoi(argv[3]);
  if (size > 0) {
    char* p = mmap(0, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return 1;
    madvise(p, size, MADV_NOHUGEPAGE);
    for (size_t i = 0; i < size; i += stride) p[i] = 1;
  }
  for (;;) poll(0, 0, 1000 / rate);
}
EOF
cc -O2 -o "$work/hold" "$work/hold.c"

run() {
  local label="$1" mib="$2" stride="$3"
  "$work/hold" "$mib" "$stride" "$RATE" &
  local pid=$!
  sleep 2
  local a b rss
  a=$(cut -d' ' -f1 "/proc/$pid/schedstat")
  sleep "$SECONDS_EACH"
  b=$(cut -d' ' -f1 "/proc/$pid/schedstat")
  rss=$(awk '/^VmRSS/{print $2}' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  printf '%-34s RSS %7d KiB: %6.1f us per wake-up\n' "$label" "$rss" \
    "$(echo "($b - $a) / 1000 / ($SECONDS_EACH * $RATE)" | bc -l)"
}

for round in 1 2; do
  run "nothing held" 0 4096
  run "16 MiB held" 16 4096
  run "256 MiB, one page per 2 MiB" 256 2097152
done
