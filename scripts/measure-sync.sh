#!/usr/bin/env bash
# Measures what a calendar sync costs: a sync with nothing to do over a vdir folder of ITEMS
# events beside `vdirsyncer sync` over the same folder (paired with a copy of it, so no server
# is involved and both sides are already equal), and a first sync of a year of notes and a
# 100-card book, in time and (--peers) in instructions beside khal importing the same events and
# khard reading the same cards.
#
#   scripts/measure-sync.sh [--build DIR] [--items N] [--callgrind] [--peers] [--out DIR]
#
#   --build DIR   the build folder with quilto and quilto-ics (default: build)
#   --items N     events in the folder (default 10000)
#   --callgrind   also count the no-op sync's instructions (valgrind)
#   --peers       count the instructions (valgrind) of the first syncs, of `khal import` of the
#                 same year of notes into an empty calendar and of `khard list` over the 100
#                 cards (khard has no vCard import: loading the folder is the same work)
#   --out DIR     the scratch folder (default: /tmp/quilto-measure-sync; emptied first)
#
# Times are the best of five runs in milliseconds: CPU time (user + system, what the work costs)
# and wall clock (which on a busy machine also counts waiting for a processor). Needs python3
# and vdirsyncer.
set -euo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$REPO/build"
ITEMS=10000
CALLGRIND=""
PEERS=""
OUT=/tmp/quilto-measure-sync
while (($#)); do
  case "$1" in
    --build) BUILD="$(cd "$2" && pwd)"; shift 2 ;;
    --items) ITEMS="$2"; shift 2 ;;
    --callgrind) CALLGRIND=1; shift ;;
    --peers) PEERS=1; shift ;;
    --out) OUT="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
QUILTO="$BUILD/quilto"
rm -rf "$OUT"
mkdir -p "$OUT/data" "$OUT/vdir/calendar" "$OUT/copy/calendar" "$OUT/status" "$OUT/book"

# ITEMS one-hour events over the two years around today, at the planner's hours.
python3 - "$OUT/vdir/calendar" "$ITEMS" <<'PY'
import datetime, sys
folder, count = sys.argv[1], int(sys.argv[2])
today = datetime.date.today()
for n in range(count):
    day = today + datetime.timedelta(days=n % 730 - 365)
    hour = 8 + (n // 730) % 10
    uid = f"bench-{n:05d}@example.org"
    with open(f"{folder}/{uid}.ics", "w", newline="") as f:
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\n"
                f"UID:{uid}\r\nDTSTAMP:20261201T000000Z\r\n"
                f"DTSTART:{day:%Y%m%d}T{hour:02d}0000\r\nDURATION:PT1H\r\n"
                f"SUMMARY:Event {n}\r\nDESCRIPTION:Bench item {n}\r\nEND:VEVENT\r\n"
                "END:VCALENDAR\r\n")
PY
cp -r "$OUT/vdir/calendar/." "$OUT/copy/calendar/"
cat > "$OUT/vdirsyncer.conf" <<CONF
[general]
status_path = "$OUT/status/"
[pair bench]
a = "bench_a"
b = "bench_b"
collections = null
[storage bench_a]
type = "filesystem"
path = "$OUT/vdir/calendar/"
fileext = ".ics"
[storage bench_b]
type = "filesystem"
path = "$OUT/copy/calendar/"
fileext = ".ics"
CONF

best_ms() {  # "CPU WALL": the best of five runs of a command, in ms
  local best_cpu="" best_wall=""
  for _ in 1 2 3 4 5; do
    local times cpu wall
    times=$( { TIMEFORMAT='%3R %3U %3S'; time "$@" > /dev/null 2>&1; } 2>&1 | tail -1)
    read -r wall user sys <<< "$times"
    cpu=$(python3 -c "print(round(1000 * ($user + $sys)))")
    wall=$(python3 -c "print(round(1000 * $wall))")
    [[ -z $best_cpu || $cpu -lt $best_cpu ]] && best_cpu=$cpu
    [[ -z $best_wall || $wall -lt $best_wall ]] && best_wall=$wall
  done
  echo "$best_cpu $best_wall"
}

cd "$OUT/data"
first_start=$(date +%s%N)
"$QUILTO" --folder . --sync-calendar "$OUT/vdir/calendar" > /dev/null 2> "$OUT/first.err" || true
first_ms=$((($(date +%s%N) - first_start) / 1000000))
vdirsyncer -c "$OUT/vdirsyncer.conf" discover < /dev/null > /dev/null 2>&1
vdirsyncer -c "$OUT/vdirsyncer.conf" sync > /dev/null 2>&1
# Once more after vdirsyncer, which may have touched nothing, so that the state is current.
"$QUILTO" --folder . --sync-calendar "$OUT/vdir/calendar" > /dev/null
read -r quilto_cpu quilto_wall <<< "$(best_ms "$QUILTO" --folder . --sync-calendar "$OUT/vdir/calendar")"
read -r vdirsyncer_cpu vdirsyncer_wall <<< "$(best_ms vdirsyncer -c "$OUT/vdirsyncer.conf" sync)"
echo "folder of $ITEMS events"
echo "  first quilto --sync-calendar (reads and places every item): $first_ms ms wall"
echo "  quilto --sync-calendar with nothing to do:  $quilto_cpu ms CPU, $quilto_wall ms wall"
echo "  vdirsyncer sync with nothing to do:         $vdirsyncer_cpu ms CPU, $vdirsyncer_wall ms wall"
echo "  ratio (CPU): $(python3 -c "print(f'{100 * $quilto_cpu / max($vdirsyncer_cpu, 1):.1f} %')")"
if [[ -n $CALLGRIND ]]; then
  valgrind --tool=callgrind --callgrind-out-file="$OUT/noop.callgrind" \
    "$BUILD/quilto-ics" --folder . --sync-calendar "$OUT/vdir/calendar" > /dev/null 2> "$OUT/callgrind.log"
  echo "  instructions of the no-op sync: $(grep -o 'Collected : [0-9]*' "$OUT/callgrind.log" | grep -o '[0-9]*')"
fi

# A first sync of a year of notes (one note a day) and of a 100-card book, from empty folders.
mkdir -p "$OUT/year" "$OUT/year-vdir" "$OUT/book-vdir"
cd "$OUT/year"
python3 - <<'PY' > notes.ics
import datetime
today = datetime.date.today()
print("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r", end="\n")
for n in range(365):
    day = today + datetime.timedelta(days=n)
    print(f"BEGIN:VEVENT\r\nUID:note-{n}@example.org\r\nDTSTAMP:20261201T000000Z\r\n"
          f"DTSTART;VALUE=DATE:{day:%Y%m%d}\r\nSUMMARY:Note {n}\r\nEND:VEVENT\r", end="\n")
print("END:VCALENDAR\r", end="\n")
PY
python3 - <<'PY' > cards.vcf
for n in range(100):
    print(f"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person{n:03d};Pat;;;\r\nFN:Pat Person{n:03d}\r\n"
          f"TEL;TYPE=HOME:555-{n:04d}\r\nEMAIL:pat{n}@example.org\r\nEND:VCARD\r", end="\n")
PY
"$QUILTO" --folder . --import-ics notes.ics > /dev/null 2>&1 || echo "  (--import-ics failed: the year's notes are missing)"
"$QUILTO" --folder . --import-vcard cards.vcf > /dev/null
start=$(date +%s%N)
"$QUILTO" --folder . --sync-calendar "$OUT/year-vdir" > /dev/null
year_ms=$((($(date +%s%N) - start) / 1000000))
start=$(date +%s%N)
"$QUILTO" --folder . --sync-contacts "$OUT/book-vdir" > /dev/null
book_ms=$((($(date +%s%N) - start) / 1000000))
echo "first sync of a year of notes ($(ls "$OUT/year-vdir" | wc -l) items): $year_ms ms"
echo "first sync of a 100-card book ($(ls "$OUT/book-vdir" | wc -l) cards): $book_ms ms"
[[ -z $PEERS ]] && exit 0

# Instructions, whole process, with valgrind (the Python peers run their interpreter too: that is
# what a user's first sync with them costs).
instructions() {  # instructions of a command, run in the current folder
  valgrind --tool=callgrind --callgrind-out-file="$OUT/peer.callgrind" "$@" \
    > /dev/null 2> "$OUT/peer.log" < /dev/null || { tail -3 "$OUT/peer.log" >&2; return 1; }
  grep -o 'Collected : [0-9]*' "$OUT/peer.log" | grep -o '[0-9]*'
}
millions() { python3 -c "print(f'{$1 / 1e6:.1f} M')"; }
rm -rf "$OUT/year-vdir" "$OUT/book-vdir" "$OUT/khal-vdir" "$OUT/year/quilto-sync"*
mkdir -p "$OUT/year-vdir" "$OUT/book-vdir" "$OUT/khal-vdir" "$OUT/khal-data"
cd "$OUT/year"
q_year=$(instructions "$BUILD/quilto-ics" --folder . --sync-calendar "$OUT/year-vdir")
q_book=$(instructions "$BUILD/quilto-ics" --folder . --sync-contacts "$OUT/book-vdir")
cat > "$OUT/khal.conf" <<CONF
[calendars]
[[home]]
path = $OUT/khal-vdir
[sqlite]
path = $OUT/khal-data/khal.db
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
CONF
cat > "$OUT/khard.conf" <<CONF
[addressbooks]
[[book]]
path = $OUT/book-vdir
[general]
editor = true
merge_editor = true
CONF
k_year=$(instructions khal -c "$OUT/khal.conf" import --batch -a home "$OUT/year/notes.ics")
k_book=$(instructions khard -c "$OUT/khard.conf" list)
echo "first syncs in instructions (valgrind, whole process):"
echo "  a year of notes ($(ls "$OUT/year-vdir" | wc -l) items): quilto --sync-calendar $(millions "$q_year"), khal import ($(ls "$OUT/khal-vdir" | wc -l) items) $(millions "$k_year")"
echo "  a 100-card book: quilto --sync-contacts $(millions "$q_book"), khard list over the same $(ls "$OUT/book-vdir" | wc -l) cards $(millions "$k_book")"
