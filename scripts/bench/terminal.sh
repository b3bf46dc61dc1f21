#!/usr/bin/env bash
# Measures Quilto on the terminal with the shared yardstick (first frame, idle CPU and bytes, RSS,
# bytes per key, instructions) in an 80x50 tmux pane, and prints the figures.
#
#   scripts/bench/run.sh terminal --bench DIR [--build DIR] [--program WHAT] [--callgrind]
#                      [--quick] [--out DIR]
#
#   --bench DIR    the yardstick folder holding measure.sh (needed for every program but window)
#   --build DIR    the build folder with quilto and terminal_probe (default: build)
#   --program      month (month view paging), viewer (document viewer line by line), address
#                  (address book entry by entry), quilto (those three, each in its own run),
#                  probe (the small test program on the same back-end: it also gives the cost
#                  of a one-cell change), both (quilto and probe: the default when both
#                  are built), actions (the per-action table: typing in a month note, month
#                  PgDn with few notes and with every cell full, viewer line down in the manual,
#                  opening the largest document the viewer takes, opening a 100-entry book and
#                  the desktop clock while idle; best with --callgrind), or window (idle cost
#                  of the desktop in a window under Xvfb beside the same figures in a tmux
#                  pane and in an xterm, by scripts/bench/window.py; run that directly
#                  with --together SECONDS to measure the window and the terminal side by
#                  side over the same stretches of time)
#   --callgrind    also count instructions (slow: runs under valgrind; with window, the
#                  window program's instructions per 10 s idle)
#   --quick        fewer runs and a shorter idle window, for a first look
#   --out DIR      where the result folders go (default: measure/ in the build folder)
#   --only RUNS    with --program actions: only these runs, comma-separated (typing, pgdn-few,
#                  pgdn-full, manual, bigdoc, book100)
#
# Quilto runs in a scratch folder of its own (it reads and writes its data files in the current
# folder), so the repository is not touched. Needs tmux and python3; valgrind for --callgrind.
set -euo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BENCH=""
BUILD="$REPO/build"
PROGRAM=""
OUT=""
EXTRA=()
RUNS=(--runs 5)
IDLE=(--idle 10)
QUICK=""
ONLY=""

while [ $# -gt 0 ]; do
  case "$1" in
    --bench) BENCH="$2"; shift 2 ;;
    --build) BUILD="$2"; shift 2 ;;
    --program) PROGRAM="$2"; shift 2 ;;
    --callgrind) EXTRA+=(--callgrind); shift ;;
    --quick) RUNS=(--runs 3); IDLE=(--idle 5); QUICK=1; shift ;;
    --out) OUT="$2"; shift 2 ;;
    --only) ONLY="$2"; shift 2 ;;
    -h|--help) sed -n '2,28p' "$0"; exit 0 ;;
    *) echo "bench terminal: unknown option $1" >&2; exit 2 ;;
  esac
done

BUILD="$(cd "$BUILD" && pwd)"
[ -n "$OUT" ] || OUT="$BUILD/measure"
if [ "$PROGRAM" != window ]; then
  [ -n "$BENCH" ] || { echo "bench terminal: give the yardstick folder with --bench DIR" >&2; exit 2; }
  BENCH="$(cd "$BENCH" && pwd)"
  [ -x "$BENCH/measure.sh" ] || { echo "bench terminal: no yardstick at $BENCH" >&2; exit 2; }
fi
if [ -z "$PROGRAM" ]; then
  if [ -x "$BUILD/quilto" ] && [ -x "$BUILD/terminal_probe" ]; then PROGRAM=both
  elif [ -x "$BUILD/quilto" ]; then PROGRAM=quilto
  else PROGRAM=probe; fi
fi
mkdir -p "$OUT"
WORK="$OUT/work"
results=()

# Quilto's runs share these: the desktop shows a ticking analogue clock drawn in Braille dots
# and a digital time (masked when deciding that the screen is stable); every run starts from
# the scratch folder `$1` emptied and filled with the fixture files given after it.
quilto_run() {
  local name="$1"; shift
  local dir="$WORK/$name" fixtures=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do fixtures+=("$1"); shift; done
  shift
  [ -x "$BUILD/quilto" ] || { echo "bench terminal: $BUILD/quilto is not built" >&2; exit 2; }
  local prep="find '$dir' -mindepth 1 -delete"
  for f in "${fixtures[@]}"; do prep+=" && cp '$f' '$dir/'"; done
  # The panes start in the folder the yardstick is started from; the program is run directly
  # (not through a shell) so that callgrind follows it.
  mkdir -p "$dir"
  (cd "$dir" &&
    "$BENCH/measure.sh" --name "$name" --out "$OUT/$name" "${RUNS[@]}" "${IDLE[@]}" "${EXTRA[@]}" \
      --ready "VERSION 6.4" --mask '(\x1b\[[0-9;]*m)*[⠀-⣿]' --mask '[0-9]{2}:[0-9]{2}:[0-9]{2}' \
      --quit-keys 'Escape q' --prep "$prep" "$@" -- "$BUILD/quilto")
  results+=("$OUT/$name/result.json")
}

# Fixture files, made once per measurement (all CR LF):
#   QUILTO.DOC        a manual of a few hundred lines
#   ADDRESS.CAL       an address book of 20 entries (a count line, then 21 lines per entry)
#   book100/          the same with 100 entries, the most a book holds
#   bigdoc/QUILTO.DOC a document of 1,500 lines and 1,046,576 bytes: the most the viewer takes
#   notes-few/        month notes files, a few characters in each month, for the months around
#   notes-full/       today (the months paged through); the same with every note cell filled
make_fixtures() {
  FIXTURES="$OUT/fixtures"
  mkdir -p "$FIXTURES"
  python3 - "$FIXTURES" <<'PY'
import calendar, datetime, os, sys
out = sys.argv[1]
words = ("appointment calendar planner schedule weekly monthly address entry search page "
         "line printer colour window frame desktop clock notes export label file key").split()
lines = []
for i in range(400):
    n = 3 + (i * 7) % 11
    text = " ".join(words[(i * 5 + k * 3) % len(words)] for k in range(n))
    lines.append(f"{i + 1:4d}  {text}"[:76] if i % 9 else "")
with open(os.path.join(out, "QUILTO.DOC"), "w", newline="") as f:
    f.write("".join(line + "\r\n" for line in lines))

fields = ["Name", "First name", "Street", "Town", "Country", "Phone", "Mobile", "Fax", "E-mail",
          "Birthday", "Company", "Position", "Work phone", "Work address", "Town (work)",
          "Remark", "Remark 2", "Group", "Since", "Last contact", "Notes"]
def book(path, count):
    with open(path, "w", newline="") as f:
        f.write(f" {count} \r\n")
        for e in range(count):
            for k, field in enumerate(fields):
                f.write(f"{field} of entry {e + 1:03d}" + (" x" * ((e + k) % 7)) + "\r\n")
book(os.path.join(out, "ADDRESS.CAL"), 20)
os.makedirs(os.path.join(out, "book100"), exist_ok=True)
book(os.path.join(out, "book100", "ADDRESS.CAL"), 100)

# The largest document: 1,500 lines (the line limit) of text and exactly 1,046,576 bytes (the
# size limit), lines of varying length.
size, count = 1046576, 1500
body = []
for i in range(count):
    n = 640 + (i * 37) % 110
    text = " ".join(words[(i * 3 + k) % len(words)] for k in range(n // 6))
    body.append((f"{i + 1:4d} " + text)[:n])
missing = size - sum(len(line) + 2 for line in body)
last = body[-1] + " " * max(missing, 0)
body[-1] = last[:len(last) + min(missing, 0)]
data = "".join(line + "\r\n" for line in body).encode("ascii")
assert len(data) == size, len(data)
os.makedirs(os.path.join(out, "bigdoc"), exist_ok=True)
with open(os.path.join(out, "bigdoc", "QUILTO.DOC"), "wb") as f:
    f.write(data)

# Month notes: a header with month and year, then one line per note cell of the month's grid on
# the 50-row screen (its week rows times their height, 76 cells a row). The name is the
# month's first three letters and the year's last two digits.
names = ["JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST",
         "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"]
today = datetime.date.today()

def note_cells(year, month, rows=50):
    first = (calendar.weekday(year, month, 1) + 1) % 7  # Sunday first
    weeks = (first + calendar.monthrange(year, month)[1] + 6) // 7
    height = round((rows - 2 * weeks - 6 + weeks) / weeks)  # halves to even, as the program
    top = round((rows - height * weeks - 6 - 4) / 2)
    if height == 9 or top < 1:
        top = 1
    return ((height + 1) * weeks + top + 3 - (top + 5) + 1) * 76

for kind in ("few", "full"):
    folder = os.path.join(out, f"notes-{kind}")
    os.makedirs(folder, exist_ok=True)
    for step in range(-13, 14):
        index = today.year * 12 + today.month - 1 + step
        year, month = divmod(index, 12)
        month += 1
        cells = note_cells(year, month)
        if kind == "full":
            text = [chr(ord("a") + (i * 7) % 26) for i in range(cells)]
        else:
            text = [""] * cells
            for i, ch in enumerate("LUNCH 12:30"):
                text[76 * 3 + 2 + i] = ch
        with open(os.path.join(folder, f"{names[month - 1][:3]}{year % 100:02d}.cal"), "w",
                  newline="") as f:
            f.write(f" {month} ".ljust(14) + f" {year} \r\n")
            f.write("".join(t + "\r\n" for t in text))
PY
}

# Month view: open it, then page through months, back and forth (the number of weeks shown
# changes from month to month, and with it the height of the grid's cells).
measure_month() {
  quilto_run month -- --setup-keys 'm' --key 'PPage*10' --key 'NPage*10'
}

# Document viewer: the manual, one page down, then line by line.
measure_viewer() {
  quilto_run viewer "$FIXTURES/QUILTO.DOC" -- --setup-keys 'h NPage' --key 'Down*30' --key 'Up*10'
}

# Address book: one entry after the other.
measure_address() {
  quilto_run address "$FIXTURES/ADDRESS.CAL" -- --setup-keys 'a' --key 'Down*10'
}

measure_quilto() { measure_month; measure_viewer; measure_address; }

# The per-action table. Each action is one measured key (or, for the clock, the desktop left
# idle); the instructions come from callgrind, the bytes from the pty tap.
measure_actions() {
  ACTIONS=()
  action "type one character in a month note" typing x -- \
    --phases run --setup-keys 'm Enter' --key 'x*20'
  action "month PgDn, few notes" pgdn-few NPage "$FIXTURES"/notes-few/*.cal -- \
    --phases run --setup-keys 'm' --key 'NPage*10'
  action "month PgDn, every cell full" pgdn-full NPage "$FIXTURES"/notes-full/*.cal -- \
    --phases run --setup-keys 'm' --key 'NPage*10'
  action "viewer line down (the manual)" manual Down "$REPO/docs/QUILTO.DOC" -- \
    --phases run --setup-keys 'h NPage' --key 'Down*30'
  action "open a 1,046,576-byte document" bigdoc h "$FIXTURES/bigdoc/QUILTO.DOC" -- \
    --phases run --key 'h*1'
  action "open a 100-entry address book" book100 a "$FIXTURES/book100/ADDRESS.CAL" -- \
    --phases run --key 'a*1'
  [ ${#ACTIONS[@]} -gt 0 ] && ACTIONS+=("desktop clock, per 10 s idle|all|idle")
  return 0
}

# One action of the table: LABEL RUN KEY [FIXTURES...] -- YARDSTICK ARGUMENTS. Skipped when
# --only names other runs.
action() {
  local label="$1" name="$2" key="$3"; shift 3
  if [ -n "$ONLY" ] && [[ ",$ONLY," != *",$name,"* ]]; then return 0; fi
  quilto_run "$name" "$@"
  ACTIONS+=("$label|$name|$key")
}

# The probe: a frame of box characters with a ticking digital clock; Down moves a highlighted
# bar (two lines change), "." toggles exactly one cell.
measure_probe() {
  [ -x "$BUILD/terminal_probe" ] || { echo "bench terminal: $BUILD/terminal_probe is not built" >&2; exit 2; }
  "$BENCH/measure.sh" --name probe --out "$OUT/probe" "${RUNS[@]}" "${IDLE[@]}" "${EXTRA[@]}" \
    --ready "PROBE READY" --mask '[0-9]{2}:[0-9]{2}:[0-9]{2}' \
    --key 'Down' --key '.' --quit-keys 'q' \
    -- "$BUILD/terminal_probe"
  results+=("$OUT/probe/result.json")
}

if [ "$PROGRAM" = window ]; then
  [ -x "$BUILD/quilto" ] || { echo "bench terminal: $BUILD/quilto is not built" >&2; exit 2; }
  WINDOW_EXTRA=()
  [ ${#EXTRA[@]} -gt 0 ] && WINDOW_EXTRA=(--callgrind)
  if [ -n "$QUICK" ]; then
    exec python3 "$REPO/scripts/bench/window.py" "$BUILD/quilto" --runs 1 --idle 5 "${WINDOW_EXTRA[@]}"
  fi
  exec python3 "$REPO/scripts/bench/window.py" "$BUILD/quilto" "${WINDOW_EXTRA[@]}"
fi
make_fixtures
case "$PROGRAM" in
  month) measure_month ;;
  viewer) measure_viewer ;;
  address) measure_address ;;
  quilto) measure_quilto ;;
  probe) measure_probe ;;
  both) measure_quilto; measure_probe ;;
  actions) measure_actions ;;
  *) echo "bench terminal: --program is month, viewer, address, quilto, probe, both, actions or window" >&2
     exit 2 ;;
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

# The per-action table: one line per action, instructions (callgrind per press, or per 10 s of
# idle for the clock) and bytes to the terminal (the median press, or per 10 s of idle).
if [ "$PROGRAM" = actions ]; then
  echo
  printf '%s\n' "${ACTIONS[@]}" > "$OUT/actions.txt"
  python3 - "$OUT" <<'PY'
import json, statistics, sys
out = sys.argv[1]
print(f"{'action':<40} {'instructions':>14} {'bytes':>10}")
with open(f"{out}/actions.txt") as f:
    actions = f.read().splitlines()
for line in actions:
    label, run, key = line.split("|")
    extra = ""
    if key == "idle":
        # Every run idles on the desktop first: the median of them all, as a minute's change
        # of the hands may fall into one run's window.
        runs = []
        for other in {a.split("|")[1] for a in actions if a.split("|")[2] != "idle"}:
            with open(f"{out}/{other}/result.json") as f:
                runs.append(json.load(f))
        irs_all = [x["callgrind"]["Ir_idle_per_10s"] for x in runs
                   if (x.get("callgrind") or {}).get("Ir_idle_per_10s")]
        idles = [x["run"]["idle"] for x in runs if x.get("run", {}).get("idle")]
        ir = statistics.median(irs_all) if irs_all else None
        b = f"{statistics.median(i['bytes_per_10s'] for i in idles):.0f}" if idles else "-"
        if idles:
            wake = statistics.median(i["wakeups_per_s"] for i in idles)
            extra = f"  ({wake:.1f} wake-ups/s, median of {len(idles)} runs)"
    else:
        with open(f"{out}/{run}/result.json") as f:
            d = json.load(f)
        cg, r = d.get("callgrind") or {}, d.get("run", {})
        per_key = cg.get("Ir_per_key") or {}
        ir = next((v for k, v in per_key.items() if k.split("*")[0] == key), None)
        k = next((k for k in r.get("keys", []) if k["key"].split("*")[0] == key), None)
        # The median press: the idle rate the yardstick subtracts for its net figure is the
        # desktop clock's, which no view but the desktop shows.
        b = f"{k['per_key_bytes']['median']:.0f}" if k else "-"
    irs = f"{ir / 1e6:.3f} M" if ir else "-"
    print(f"{label:<40} {irs:>14} {b:>10}{extra}")
PY
fi
