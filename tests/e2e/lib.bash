# Helpers for the end-to-end tests: the real talvo in tmux at 80x25 against
# qm4400-sim on a pseudo-terminal.  Source it; call e2e_start first.
set -euo pipefail

TALVO=${1:?talvo binary}
BUILD=${2:?build directory}
SIM="$BUILD/qm4400-sim"
E2E_DIR=$(mktemp -d /tmp/talvo-e2e.XXXXXX)
SESSION="talvo-e2e-$$"
SIM_PID=""
export TMUX_TMPDIR="$E2E_DIR"

e2e_cleanup() {
  tmux kill-server 2>/dev/null || true
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  tmux capture-pane -p -t "$SESSION" >&2 2>/dev/null || true
  if [ -f "$E2E_DIR/sim.log" ]; then echo "---- radio log (tail) ----" >&2; tail -20 "$E2E_DIR/sim.log" >&2; fi
  exit 1
}

# e2e_sim [simulator options]: start the simulated radio, its end at $E2E_DIR/radio.
e2e_sim() {
  "$SIM" --link "$E2E_DIR/radio" --log "$E2E_DIR/sim.log" "$@" >/dev/null 2>"$E2E_DIR/sim.err" &
  SIM_PID=$!
  for _ in $(seq 50); do [ -e "$E2E_DIR/radio" ] && return 0; sleep 0.1; done
  fail "the simulator did not start"
}

# e2e_start [talvo arguments]: run talvo in a fresh 80x25 tmux session.
e2e_start() {
  mkdir -p "$E2E_DIR/work"
  e2e_start_sized 80 25 "$@"
}

# e2e_start_sized COLS ROWS [talvo arguments]
e2e_start_sized() {
  local cols=$1 rows=$2
  shift 2
  mkdir -p "$E2E_DIR/work"
  # After talvo the pane says whether the terminal settings came back as they were.
  tmux -f /dev/null new-session -d -s "$SESSION" -x "$cols" -y "$rows" \
    "cd '$E2E_DIR/work' && s=\$(stty -g); TERM=xterm-256color '$TALVO' $*; rc=\$?; \
     if [ \"\$(stty -g)\" = \"\$s\" ]; then echo TTY-RESTORED; else echo TTY-CHANGED; fi; \
     echo \"TALVO-EXIT=\$rc\"; sleep 30"
  tmux set -sg escape-time 0
}

screen() { tmux capture-pane -p -t "$SESSION"; }
screen_attr() { tmux capture-pane -p -e -t "$SESSION"; }

# wait_for TEXT [seconds]: until TEXT is on the screen.
wait_for() {
  local text=$1 secs=${2:-10} i
  for ((i = 0; i < secs * 20; i++)); do
    screen | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "waited ${secs}s for: $text"
}

# wait_gone TEXT [seconds]
wait_gone() {
  local text=$1 secs=${2:-10} i
  for ((i = 0; i < secs * 20; i++)); do
    screen | grep -qF -- "$text" || return 0
    sleep 0.05
  done
  fail "waited ${secs}s for this to go: $text"
}

# row N: the text of screen row N (0-based)
row() { screen | sed -n "$(($1 + 1))p"; }

keys() { tmux send-keys -t "$SESSION" "$@"; }
raw() { tmux send-keys -t "$SESSION" -l "$@"; }

# exit_status: waits for talvo to end and prints its exit status.
exit_status() {
  wait_for "TALVO-EXIT=" "${1:-10}"
  screen | sed -n 's/.*TALVO-EXIT=\([0-9]*\).*/\1/p' | head -1
}

# tty_restored: after talvo ended, the terminal settings are as they were.
tty_restored() { screen | grep -q "TTY-RESTORED"; }

# radio_log_has HEX: the simulator logged a frame from TALVO with these bytes.
radio_log_has() { grep -qi -- "$1" "$E2E_DIR/sim.log"; }

# talvo_pid: the pid of the running talvo.
talvo_pid() { pgrep -f "^$TALVO" | head -1; }
