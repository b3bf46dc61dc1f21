#!/usr/bin/env bash
# Measures `quilto --agenda` over a full week: two month notes files and eight planner days,
# every note cell typed on, in a scratch folder. Prints the median wall time of many runs, the
# CPU time, and (with valgrind installed) the instructions the run takes.
#
#   scripts/bench/run.sh agenda [--build DIR] [--runs N]
set -euo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$REPO/build"
RUNS=200
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD="$2"; shift 2 ;;
    --runs) RUNS="$2"; shift 2 ;;
    -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
    *) echo "measure-agenda.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
QUILTO="$(cd "$BUILD" && pwd)/quilto"
[ -x "$QUILTO" ] || { echo "measure-agenda.sh: no program at $QUILTO" >&2; exit 2; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The week of Monday 2026-12-28 reaches into January: both months' notes are read. Every note
# cell and every planner cell holds a character, the worst case for the readers.
python3 - "$WORK" <<'PY'
import os, sys
work = sys.argv[1]
def write(name, lines):
    with open(os.path.join(work, name), "wb") as f:
        f.write(b"".join(l + b"\r\n" for l in lines))
def month(name, m, y, rows):
    head = (b" %d " % m).ljust(14) + b" %d " % y
    write(name, [head] + [b"x"] * (rows * 76))
month("DEC26.cal", 12, 2026, 44)   # five week rows on the 50-row screen
month("JAN27.cal", 1, 2027, 41)   # six week rows: 41 note rows
days = ["MON1228", "TUE1229", "WED1230", "THU1231", "FRI0101", "SAT0102", "SUN0103", "MON0104"]
for d in days:
    write(d + ".cal", [b"y"] * (48 * 69))
PY

cd "$WORK"
# The files are in this folder, also when the script runs without a terminal.
export QUILTO_DIR="$WORK"
"$QUILTO" --agenda 2026-12-28 2027-01-04 > agenda.txt
echo "agenda of 8 days: $(wc -l < agenda.txt) lines, $(wc -c < agenda.txt) bytes"

python3 - "$QUILTO" "$RUNS" <<'PY'
import os, resource, statistics, sys, time
quilto, runs = sys.argv[1], int(sys.argv[2])
null = os.open(os.devnull, os.O_WRONLY)
def once(argv):
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
    os.waitpid(pid, 0)
    return time.perf_counter() - start
# The same program doing nothing (--version) gives the cost of starting it, for comparison.
for name, argv in (("agenda", [quilto, "--agenda", "2026-12-28", "2027-01-04"]),
                   ("start only", [quilto, "--version"])):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    times = [once(argv) for _ in range(runs)]
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = ((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)) / runs
    print(f"{name:10}: wall median {statistics.median(times) * 1000:.2f} ms, "
          f"best {min(times) * 1000:.2f} ms; cpu {cpu * 1000:.2f} ms per run ({runs} runs)")
PY

if command -v valgrind > /dev/null; then
  for args in "--agenda 2026-12-28 2027-01-04" "--version"; do
    # shellcheck disable=SC2086
    valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$QUILTO" $args > /dev/null \
      2> callgrind.log
    echo "instructions, quilto $args: $(grep -o 'Collected : [0-9]*' callgrind.log | grep -o '[0-9]*')"
  done
fi
