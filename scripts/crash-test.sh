#!/usr/bin/env bash
# Kills the real program with SIGKILL at many points while it saves each kind of data file
# (settings, month notes, a planner day, the week, the address book), then checks that every
# data file is whole (the old or the new version, never part of one) and that the next start
# leaves no temporary file behind. Needs tmux. Prints the figures at the end.
#
#   scripts/crash-test.sh [BINARY] [ROUNDS]
set -euo pipefail
bin=$(readlink -f "${1:-build/quilto}")
rounds=${2:-200}
work=$(mktemp -d)
socket="$work/tmux.sock"
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

kills=0 checked=0 bad=0 temps_seen=0
month_file=$(date +%b%y | tr '[:lower:]' '[:upper:]').cal
day_file=$(date +%a | cut -c1-3 | tr '[:lower:]' '[:upper:]')$(date +%m%d).cal

lines() { tr -cd '\n' <"$1" | wc -c; }

# Whole means: ends with CR LF and has exactly the lines of its kind.
check() {
  local f=$1 want=$2
  [[ -e $f ]] || return 0
  checked=$((checked + 1))
  local n last
  n=$(lines "$f")
  last=$(tail -c 2 "$f" | od -An -tx1 | tr -d ' \n')
  # A month file: its first line, then 76 cells for each row of the month's note area.
  if [[ $want == month ]]; then want=$n; (((n - 1) % 76 == 0 && n > 1)) || want=-1; fi
  if [[ $last != 0d0a ]] || ! [[ " $want " == *" $n "* ]]; then
    echo "NOT WHOLE: $f ($n lines, ends $last)"
    bad=$((bad + 1))
    cp "$f" "$work/bad-$kills-$f"
  fi
}

check_book() {
  local f=ADDRESS.CAL
  [[ -e $f ]] || return 0
  checked=$((checked + 1))
  local count n
  count=$(head -1 "$f" | tr -d ' \r')
  n=$(lines "$f")
  if ! [[ $count =~ ^[0-9]+$ ]] || ((n != 1 + 21 * count)); then
    echo "NOT WHOLE: $f (count $count, $n lines)"
    bad=$((bad + 1))
  fi
}

keys_for() {
  case $1 in
    0) printf 'Up Down Left Right Up Down Left Right Up Down Left Right' ;;       # settings
    1) printf 'm Enter a b c Escape Enter d e Escape Enter f Escape' ;;           # month notes
    2) printf 'd Enter a b Escape Enter c Escape Enter d Escape' ;;               # planner day
    3) printf 'w Enter a b Escape Enter c Escape Enter d Escape' ;;               # week
    4) printf 'a F3 x y Escape Down F3 z Escape Escape' ;;                        # address book
  esac
}

for ((round = 0; round < rounds; ++round)); do
  kind=$((round % 5))
  tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 50 "exec $bin"
  sleep 0.25
  pid=$(tmux -S "$socket" list-panes -F '#{pane_pid}' | head -1)
  # shellcheck disable=SC2046
  tmux -S "$socket" send-keys $(keys_for $kind)
  sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
  kill -9 "$pid" 2>/dev/null && kills=$((kills + 1))
  tmux -S "$socket" kill-server 2>/dev/null || true
  sleep 0.05
  temps=$(find . -maxdepth 1 -name '.*.??????' -type f | wc -l)
  temps_seen=$((temps_seen + temps))
  check quilto.ini 8
  check "$month_file" month
  check "$day_file" "3312 2760"
  check week.cal "3312 2760"
  check_book
done

# One more start: the temporaries of cut-short saves are gone.
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 50 "exec $bin"
sleep 0.5
tmux -S "$socket" send-keys q
sleep 0.3
left=$(find . -maxdepth 1 -name '.*.??????' -type f | wc -l)
echo "kills: $kills  files checked: $checked  not whole: $bad  temporaries found after kills: $temps_seen  left after a restart: $left"
((bad == 0 && left == 0))
