#!/usr/bin/env bash
# Counts the instructions (callgrind) of the command-line modes on fixed data, and of start-up
# with and without many files in the folder:
#   agenda   a week's agenda, every note and planner cell filled (two months, eight days)
#   import   --import-vcard of 100 cards into an empty book
#   ics      --export-ics of a year: a note on every third day, two hours on 60 planner days
#   startup  the terminal program drawing the desktop and quitting, in an empty folder and in
#            one with 1,200 month files
#
#   scripts/bench/run.sh exchange [--build DIR] [--split]
#
# --split: the export's figure also split into our code, libical's (and ICU's) and the loader's
# (split.py), each program image counted where it runs.
set -euo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$REPO/build"
SPLIT=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD="$2"; shift 2 ;;
    --split) SPLIT=1; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "exchange.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
BUILD="$(cd "$BUILD" && pwd)"
command -v valgrind >/dev/null || { echo "exchange.sh: needs valgrind" >&2; exit 2; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Instructions of one command run in folder $1 (the rest is the command line).
count() {
  local dir="$1"; shift
  # The files are in $dir, also when the script runs without a terminal.
  (cd "$dir" && QUILTO_DIR="$dir" valgrind --tool=callgrind --callgrind-out-file="$WORK/cg.out" \
     --trace-children=yes "$@" >/dev/null 2>"$WORK/cg.err" </dev/null) || true
  grep -h '^summary:' "$WORK"/cg.out* | awk '{s += $2} END {printf "%.2f M\n", s / 1e6}'
  if [ -n "${SPLIT_THIS-}" ]; then
    echo "  split: $(python3 "$REPO/scripts/bench/split.py" "$WORK"/cg.out*)"
  fi
  rm -f "$WORK"/cg.out*
}

mkdir -p "$WORK/agenda" "$WORK/import" "$WORK/ics" "$WORK/empty" "$WORK/many"
python3 - "$WORK" <<'PY'
import datetime, os, sys
work = sys.argv[1]
def write(path, lines):
    with open(path, "wb") as f:
        f.write(b"".join(l + b"\r\n" for l in lines))
def month(folder, m, y, note_rows, fill):
    head = (b" %d " % m).ljust(14) + b" %d " % y
    name = datetime.date(y, m, 1).strftime("%b").upper() + "%02d.cal" % (y % 100)
    write(os.path.join(folder, name), [head] + [fill(i) for i in range(note_rows * 76)])
def weeks(y, m):
    first = (datetime.date(y, m, 1).weekday() + 1) % 7
    days = ((datetime.date(y + m // 12, m % 12 + 1, 1)) - datetime.date(y, m, 1)).days
    return -(-(first + days) // 7)
def note_rows(y, m):
    w = weeks(y, m)
    h = round((50 - 2 * w - 6 + w) / w)
    return (h + 1) * w - 1
# agenda: the week of Monday 2026-12-28, every cell filled
a = os.path.join(work, "agenda")
month(a, 12, 2026, note_rows(2026, 12), lambda i: b"x")
month(a, 1, 2027, note_rows(2027, 1), lambda i: b"x")
for d in ["MON1228", "TUE1229", "WED1230", "THU1231", "FRI0101", "SAT0102", "SUN0103", "MON0104"]:
    write(os.path.join(a, d + ".cal"), [b"y"] * (48 * 69))
# ics: 2027, a note on every third day, two filled hours on every fourth weekday's planner file
c = os.path.join(work, "ics")
for m in range(1, 13):
    rows = note_rows(2027, m)
    first = (datetime.date(2027, m, 1).weekday() + 1) % 7
    days = ((datetime.date(2027 + m // 12, m % 12 + 1, 1)) - datetime.date(2027, m, 1)).days
    height = (rows + 1) // weeks(2027, m)
    cells = [b""] * (rows * 76)
    for day in range(1, days + 1, 3):
        g = first + day - 1
        for k, ch in enumerate(b"Meet Ann"):
            cells[(g // 7) * height * 76 + (g % 7) * 11 + k] = bytes([ch])
    month(c, m, 2027, rows, lambda i, cells=cells: cells[i])
d = datetime.date(2027, 1, 1)
while d.year == 2027:
    if d.weekday() < 5 and d.day % 4 == 0:
        sheet = [b""] * (48 * 69)
        for row in (6, 16):
            for k, ch in enumerate(b"Call Bob"):
                sheet[(row - 1) * 69 + k] = bytes([ch])
        name = d.strftime("%a").upper() + "%02d%02d.cal" % (d.month, d.day)
        write(os.path.join(c, name), sheet)
    d += datetime.timedelta(days=1)
# import: 100 cards
cards = []
for i in range(100):
    cards += [b"BEGIN:VCARD", b"VERSION:3.0", b"N:Person%03d;Ann;;;" % i, b"FN:Ann Person%03d" % i,
              b"ORG:Example Ltd", b"ADR;TYPE=HOME:;;%d Long Street;Springfield;;12345;" % i,
              b"TEL;TYPE=VOICE:+1 555 %04d" % i, b"EMAIL;TYPE=INTERNET:ann%d@example.org" % i,
              b"NOTE:Met at the conference", b"END:VCARD"]
write(os.path.join(work, "cards.vcf"), cards)
# many: 1,200 month files (a century of months)
many = os.path.join(work, "many")
for y in range(1900, 2000):
    for m in range(1, 13):
        name = datetime.date(y, m, 1).strftime("%b").upper() + "%02d.cal" % (y % 100)
        open(os.path.join(many, name + ("" if y >= 1999 else ".%d" % y)), "wb").write(b" 1  1999\r\n")
PY
QUILTO="$BUILD/quilto"
echo "agenda (a week):        $(count "$WORK/agenda" "$QUILTO" --folder . --agenda 2026-12-28)"
echo "import-vcard (100):     $(count "$WORK/import" "$QUILTO" --folder . --import-vcard "$WORK/cards.vcf")"
echo "export-ics (a year):    $(SPLIT_THIS=$SPLIT count "$WORK/ics" "$QUILTO" --folder . --export-ics "$WORK/year.ics" 2027-01-01 2027-12-31)"
# Start-up: the desktop drawn once, then Q, in a terminal of 80x50 (a tmux pane of its own).
if command -v tmux >/dev/null; then
  for folder in empty many; do
    sock="quilto-measure-$$"
    tmux -L "$sock" new-session -d -x 80 -y 50 -c "$WORK/$folder" \
      "valgrind --tool=callgrind --callgrind-out-file=$WORK/cg.out $QUILTO 2>$WORK/cg.err"
    sleep 4; tmux -L "$sock" send-keys q; sleep 3
    tmux -L "$sock" kill-server 2>/dev/null || true
    n=$(grep -h '^summary:' "$WORK"/cg.out* | awk '{printf "%.2f M", $2 / 1e6}')
    rm -f "$WORK"/cg.out*
    echo "start-up ($folder folder): $n"
  done
fi
