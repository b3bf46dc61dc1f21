#!/usr/bin/env bash
# Measures Quilto on the terminal with the shared yardstick (first frame, idle CPU and bytes, RSS,
# bytes per key, instructions) in an 80x50 tmux pane, and prints the figures.
#
#   scripts/measure.sh [--bench DIR] [--build DIR] [--program quilto|probe|both] [--callgrind]
#                      [--quick] [--out DIR]
#
#   --bench DIR    the yardstick folder holding measure.sh (default: ../shared/bench beside the repo)
#   --build DIR    the build folder with quilto and terminal_probe (default: build)
#   --program      quilto, probe (the small test program on the same back-end: it also gives
#                  the cost of a one-cell change), or both (the default when both are built)
#   --callgrind    also count instructions (slow: runs under valgrind)
#   --quick        fewer runs and a shorter idle window, for a first look
#   --out DIR      where the result folders go (default: /tmp/quilto-measure)
#
# Quilto runs in a scratch folder of its own (it reads and writes its data files in the current
# folder), so the repository is not touched. Needs tmux and python3; valgrind for --callgrind.
set -euo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BENCH="$REPO/../shared/bench"
BUILD="$REPO/build"
PROGRAM=""
OUT=/tmp/quilto-measure
EXTRA=()
RUNS=(--runs 5)
IDLE=(--idle 10)

while [ $# -gt 0 ]; do
  case "$1" in
    --bench) BENCH="$2"; shift 2 ;;
    --build) BUILD="$2"; shift 2 ;;
    --program) PROGRAM="$2"; shift 2 ;;
    --callgrind) EXTRA+=(--callgrind); shift ;;
    --quick) RUNS=(--runs 3); IDLE=(--idle 5); shift ;;
    --out) OUT="$2"; shift 2 ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    *) echo "measure.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

BENCH="$(cd "$BENCH" && pwd)"
BUILD="$(cd "$BUILD" && pwd)"
[ -x "$BENCH/measure.sh" ] || { echo "measure.sh: no yardstick at $BENCH" >&2; exit 2; }
if [ -z "$PROGRAM" ]; then
  if [ -x "$BUILD/quilto" ] && [ -x "$BUILD/terminal_probe" ]; then PROGRAM=both
  elif [ -x "$BUILD/quilto" ]; then PROGRAM=quilto
  else PROGRAM=probe; fi
fi
mkdir -p "$OUT"
WORK="$OUT/work"
results=()

# The desktop: a ticking analogue clock drawn in Braille dots (masked when deciding that the
# screen is stable). Navigation: open the month view, then page through months; then leave.
measure_quilto() {
  [ -x "$BUILD/quilto" ] || { echo "measure.sh: $BUILD/quilto is not built" >&2; exit 2; }
  # The panes start in the folder the yardstick is started from; the program is run directly
  # (not through a shell) so that callgrind follows it.
  mkdir -p "$WORK/quilto"
  (cd "$WORK/quilto" &&
    "$BENCH/measure.sh" --name quilto --out "$OUT/quilto" "${RUNS[@]}" "${IDLE[@]}" "${EXTRA[@]}" \
      --ready "VERSION 6.4" --mask '(\x1b\[[0-9;]*m)*[⠀-⣿]' --mask '[0-9]{2}:[0-9]{2}:[0-9]{2}' \
      --setup-keys 'm' --key 'PPage*10' --key 'NPage*10' \
      --quit-keys 'Escape q' \
      --prep "find '$WORK/quilto' -mindepth 1 -delete" \
      -- "$BUILD/quilto")
  results+=("$OUT/quilto/result.json")
}

# The probe: a frame of box characters with a ticking digital clock; Down moves a highlighted
# bar (two lines change), "." toggles exactly one cell.
measure_probe() {
  [ -x "$BUILD/terminal_probe" ] || { echo "measure.sh: $BUILD/terminal_probe is not built" >&2; exit 2; }
  "$BENCH/measure.sh" --name probe --out "$OUT/probe" "${RUNS[@]}" "${IDLE[@]}" "${EXTRA[@]}" \
    --ready "PROBE READY" --mask '[0-9]{2}:[0-9]{2}:[0-9]{2}' \
    --key 'Down' --key '.' --quit-keys 'q' \
    -- "$BUILD/terminal_probe"
  results+=("$OUT/probe/result.json")
}

case "$PROGRAM" in
  quilto) measure_quilto ;;
  probe) measure_probe ;;
  both) measure_quilto; measure_probe ;;
  *) echo "measure.sh: --program is quilto, probe or both" >&2; exit 2 ;;
esac

echo
"$BENCH/measure.sh" --table "${results[@]}"
echo
# The figures by name (instructions only with --callgrind).
python3 - "${results[@]}" <<'PY'
import json, sys
for path in sys.argv[1:]:
    with open(path) as f:
        d = json.load(f)
    name, fr, run, cg = d.get("name"), d.get("frame", {}), d.get("run", {}), d.get("callgrind") or {}
    print(f"== {name}")
    if fr:
        print(f"  first frame: ready text shown after {fr['ready_ms']['median']:.1f} ms (median), "
              f"screen settled after {fr['frame_ms']['median']:.1f} ms")
    idle = run.get("idle", {})
    if idle:
        print(f"  idle CPU: {idle['cpu_pct_sched']:.3f}% of one core, {idle['wakeups_per_s']:.1f} wake-ups/s, "
              f"{idle['bytes_per_10s']:.0f} bytes per 10 s")
    mem = run.get("mem_idle") or run.get("mem_start")
    if mem:
        print(f"  RSS: {mem['VmRSS_kB'] / 1024:.1f} MiB")
    if "first_frame_bytes" in run:
        print(f"  first frame bytes: {run['first_frame_bytes']}")
    for k in run.get("keys", []):
        label = "one-cell change" if (name == "probe" and k["key"] == ".") else f"key {k['key']}"
        print(f"  bytes per {label}: {k['bytes_per_key_net']:.0f} (min {k['per_key_bytes']['min']}, "
              f"max {k['per_key_bytes']['max']})")
    if cg.get("Ir_startup"):
        print(f"  instructions: start {cg['Ir_startup'] / 1e6:.1f} M, idle {cg['Ir_idle_per_10s'] / 1e6:.2f} M per 10 s"
              + "".join(f", {k} {v / 1e6:.2f} M per key" for k, v in (cg.get("Ir_per_key") or {}).items() if v))
PY
