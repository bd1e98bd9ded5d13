# Helpers for the end-to-end tests: the real talvo in tmux at 80x25 against
# qm4400-sim on a pseudo-terminal.  Source it; call e2e_start first.
#
# Waiting: every wait for something to happen is one call of
#
#   poll_until SECONDS COMMAND [ARG...]
#
# which runs COMMAND (a command or a shell function) until it succeeds, every
# 0.05 s, SECONDS x 20 tries at most (so never less than SECONDS; SECONDS is
# a whole number).  Its status is 0 when COMMAND succeeded and 1 when the
# tries ran out; it prints nothing, so the caller says what it waited for:
#
#   poll_until 5 test -e "$E2E_DIR/radio" || fail "the simulator did not start"
#   poll_until 10 on_screen "Freq. Band" || fail "no band box"
#   if poll_until 3 on_screen "$TEXT"; then ...   (a question, not an assertion)
#
# COMMAND runs in the test's own shell, so a function may also act on what
# it sees (answer a notice) before saying "not yet".  Conditions for it:
# on_screen TEXT, off_screen TEXT, row_has N TEXT, log_has TEXT,
# frames_at_least N, acked_at_least N, sim_started, monitor_started, no_talvo,
# pid_gone PID;
# the wait_* helpers below are built on it and fail with their own message.
set -euo pipefail

TALVO=${1:?talvo binary}
BUILD=${2:?build directory}
SIM="$BUILD/bin/qm4400-sim"
E2E_DIR=$(mktemp -d /tmp/talvo-e2e.XXXXXX)
SESSION="talvo-e2e-$$"
SIM_PID=""
export TMUX_TMPDIR="$E2E_DIR"

# E2E_KEEP=1 keeps the test's directory (the frame logs, the work directory
# with its record) for a look after a failure; its name is printed.
e2e_cleanup() {
  tmux kill-server 2>/dev/null || true
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true
  if [ "${E2E_KEEP:-0}" = 1 ]; then echo "kept: $E2E_DIR" >&2; else rm -rf "$E2E_DIR"; fi
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  tmux capture-pane -p -t "$SESSION" >&2 2>/dev/null || true
  local log=${SIM_LOG:-$E2E_DIR/sim.log}
  if [ -f "$log" ]; then echo "---- radio log (tail) ----" >&2; tail -20 "$log" >&2; fi
  local rec
  for rec in "$E2E_DIR"/work/records/*.log; do
    [ -f "$rec" ] && { echo "---- record $(basename "$rec") (tail) ----" >&2; tail -20 "$rec" >&2; }
  done
  exit 1
}

# poll_until SECONDS COMMAND [ARG...]: see the top of this file.
poll_until() {
  local tries=$(($1 * 20)) i
  shift
  for ((i = 1; ; i++)); do
    "$@" && return 0
    ((i < tries)) || return 1
    sleep 0.05
  done
}

# e2e_sim [simulator options]: start the simulated radio, its end at $E2E_DIR/radio.
e2e_sim() {
  "$SIM" --link "$E2E_DIR/radio" --log "$E2E_DIR/sim.log" "$@" >/dev/null 2>"$E2E_DIR/sim.err" &
  SIM_PID=$!
  poll_until 5 test -e "$E2E_DIR/radio" || fail "the simulator did not start"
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
  E2E_PANE="cd '$E2E_DIR/work' && s=\$(stty -g); TERM=xterm-256color '$TALVO' $*; rc=\$?; \
     if [ \"\$(stty -g)\" = \"\$s\" ]; then echo TTY-RESTORED; else echo TTY-CHANGED; fi; \
     echo \"TALVO-EXIT=\$rc\"; sleep 30"
  # A server told to go by kill-server a moment ago may still take the
  # connection and then end ("server exited unexpectedly"), the later the
  # busier the machine: once it has gone, a new one starts.
  poll_until 5 e2e_new_session "$cols" "$rows" || fail "tmux did not start: $(cat "$E2E_DIR/tmux.err")"
}
# e2e_new_session COLS ROWS: the test's tmux session running $E2E_PANE, with
# no delay after Esc; false (the reason in tmux.err) when tmux refused.
e2e_new_session() {
  tmux -f /dev/null new-session -d -s "$SESSION" -x "$1" -y "$2" "$E2E_PANE" 2>"$E2E_DIR/tmux.err" &&
    tmux set -sg escape-time 0 2>"$E2E_DIR/tmux.err"
}

screen() { tmux capture-pane -p -t "$SESSION"; }
screen_attr() { tmux capture-pane -p -e -t "$SESSION"; }
# on_screen TEXT, off_screen TEXT: whether TEXT is on the screen, or not.
on_screen() { screen | grep -qF -- "$1"; }
off_screen() { ! on_screen "$1"; }

# wait_for TEXT [seconds]: until TEXT is on the screen.
wait_for() {
  local text=$1 secs=${2:-10}
  poll_until "$secs" on_screen "$text" || fail "waited ${secs}s for: $text"
}

# wait_gone TEXT [seconds]
wait_gone() {
  local text=$1 secs=${2:-10}
  poll_until "$secs" off_screen "$text" || fail "waited ${secs}s for this to go: $text"
}

# row N: the text of screen row N (0-based)
row() { screen | sed -n "$(($1 + 1))p"; }
# row_has N TEXT: whether screen row N holds TEXT.
row_has() { row "$1" | grep -qF -- "$2"; }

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

# talvo_pid: the pid of this test's running talvo, a child of its tmux pane,
# so that another talvo of the same build elsewhere is never taken for it.
# Once seen it is remembered, so that it can still be asked about after the
# pane (the terminal) has gone; an ended or zombie talvo gives nothing.
talvo_pid() {
  local pane pid=""
  pane=$(tmux display-message -p -t "$SESSION" '#{pane_pid}' 2>/dev/null || true)
  if [ -n "$pane" ]; then
    pid=$(pgrep -P "$pane" -f "^$TALVO" | head -1 || true)
    [ -n "$pid" ] && echo "$pid" >"$E2E_DIR/talvo.pid"
  fi
  if [ -z "$pid" ] && [ -f "$E2E_DIR/talvo.pid" ]; then
    pid=$(cat "$E2E_DIR/talvo.pid")
    case "$(ps -o stat=,args= -p "$pid" 2>/dev/null)" in
      Z* | "") pid="" ;;
      *"$TALVO"*) ;;
      *) pid="" ;;
    esac
  fi
  echo "$pid"
}

# ---- Whole sessions and fault drills ----

# e2e_sim_log LOG [simulator options]: start the simulated radio on the same
# line path ($E2E_DIR/radio) with its frame log at $E2E_DIR/LOG; SIM_LOG names
# the log that the frame helpers below read.
SIM_LOG="$E2E_DIR/sim.log"
SIM_T0=0
e2e_now_ms() { echo $(($(date +%s%N) / 1000000)); }
e2e_sim_log() {
  local log=$1
  shift
  SIM_LOG="$E2E_DIR/$log"
  SIM_T0=$(e2e_now_ms)
  "$SIM" --link "$E2E_DIR/radio" --log "$SIM_LOG" "$@" >/dev/null 2>>"$E2E_DIR/sim.err" &
  SIM_PID=$!
  poll_until 5 sim_started || fail "the simulator did not start"
}
# sim_started: the simulator's line is there and its log has begun.
sim_started() { [ -e "$E2E_DIR/radio" ] && [ -s "$SIM_LOG" ]; }

# e2e_sim_monitor LOG [simulator options]: as e2e_sim_log, with the service
# monitor on a free loopback port; MONITOR is its address (tcp:127.0.0.1:PORT).
MONITOR=""
e2e_sim_monitor() {
  local log=$1
  shift
  SIM_LOG="$E2E_DIR/$log"
  SIM_T0=$(e2e_now_ms)
  "$SIM" --link "$E2E_DIR/radio" --log "$SIM_LOG" --monitor tcp:127.0.0.1:0 "$@" \
    >"$E2E_DIR/sim.out" 2>>"$E2E_DIR/sim.err" &
  SIM_PID=$!
  poll_until 5 monitor_started || fail "the simulator with its monitor did not start"
}
# monitor_started: sim_started, and the simulator has printed the monitor's
# address, which it sets MONITOR to.
monitor_started() {
  MONITOR=$(sed -n 's/^\(tcp:127\.0\.0\.1:[0-9]*\)$/\1/p' "$E2E_DIR/sim.out" 2>/dev/null || true)
  sim_started && [ -n "$MONITOR" ]
}

# e2e_sim_stop: end the simulated radio (the line vanishes with it) and wait
# until its line is gone.
e2e_sim_stop() {
  [ -n "$SIM_PID" ] || return 0
  kill "$SIM_PID" 2>/dev/null || true
  wait "$SIM_PID" 2>/dev/null || true
  SIM_PID=""
  poll_until 5 test ! -e "$E2E_DIR/radio" || fail "the simulator's line did not go away"
}

# e2e_restart [talvo arguments]: end the tmux session (and the talvo in it)
# and start a fresh one in the same work directory.
e2e_restart() {
  tmux kill-server 2>/dev/null || true
  poll_until 5 no_talvo || true
  e2e_start "$@"
}

# connect [DOWN]: at the band box go DOWN bands down, Enter, and wait for the
# main screen with the radio's serial number.
connect() {
  wait_for "Freq. Band" 10
  local i
  for ((i = 0; i < ${1:-0}; i++)); do keys Down; done
  keys Enter
  wait_for "QM-4400 Alignment Software -- v 1.30" 20
  wait_for "<Space> for change Test Parameters" 10
}

# The frames TALVO sent, as they stand in the frame log ("B4 00 03 02 01 BA"),
# one a line; log_mark remembers where the log stands now, frames_since lists
# the frames after the mark.
LOG_MARK=0
log_mark() { LOG_MARK=$(wc -l <"$SIM_LOG"); }
frames_since() {
  tail -n +"$((LOG_MARK + 1))" "$SIM_LOG" |
    sed -n 's/^ *[0-9]* ms  > \(\([0-9A-F][0-9A-F] \)*[0-9A-F][0-9A-F]\) .*/\1/p'
}
frames_all() { LOG_MARK=0 frames_since; }
# log_since: the frame log after the mark; log_has TEXT: whether it holds TEXT.
log_since() { tail -n +"$((LOG_MARK + 1))" "$SIM_LOG"; }
log_has() { log_since | grep -qF -- "$1"; }
# frames_at_least N: whether N frames were sent after the mark.
frames_at_least() { [ "$(frames_since | wc -l)" -ge "$1" ]; }
# acks_since: the acknowledgements in the frame log after the mark;
# acked_at_least N: whether there are N of them.
acks_since() { log_since | grep "acknowledged" || true; }
acked_at_least() { [ "$(acks_since | grep -c .)" -ge "$1" ]; }

# wait_log TEXT [seconds]: until TEXT stands in the frame log after the mark.
wait_log() {
  local text=$1 secs=${2:-10}
  poll_until "$secs" log_has "$text" || fail "waited ${secs}s for the radio's log to show: $text"
}

# wait_frames N [seconds]: until N frames were sent after the mark and the
# last one was answered (or the radio left it unanswered for good).
wait_frames() {
  local n=$1 secs=${2:-20}
  poll_until "$secs" frames_at_least "$n" || fail "waited ${secs}s for $n frames; got: $(frames_since | tr '\n' '|')"
}

# wait_acked N [seconds]: until N frames after the mark were acknowledged and
# TALVO has had a moment to take the acknowledgement: a key pressed while it
# still waits for one is dropped, as the keyboard service dropped it.
wait_acked() {
  local n=$1 secs=${2:-20} at left
  poll_until "$secs" acked_at_least "$n" ||
    fail "waited ${secs}s for $n acknowledgements; frames: $(frames_since | tr '\n' '|')"
  # The log gives the time the acknowledgement leaves the radio, which for a
  # late one is still to come: sleep until 200 ms after it.
  at=$(acks_since | tail -1 | awk '{ print $1 }')
  left=$((SIM_T0 + at + 200 - $(e2e_now_ms)))
  ((left <= 0)) || sleep "$((left / 1000)).$(printf %03d $((left % 1000)))"
}

# expect_frames FRAME...: exactly these frames were sent after the mark.
expect_frames() {
  local want got
  want=$(printf '%s\n' "$@")
  got=$(frames_since)
  [ "$got" = "$want" ] || fail "frames sent:
$got
expected:
$want"
}

# frame HEX...: the bytes with their checksum (sum modulo 256) appended.
frame() {
  local s=0 b
  for b in "$@"; do s=$(((s + 16#$b) % 256)); done
  printf '%s %02X' "$*" "$s"
}

# hex N: two upper-case hexadecimal digits.
hex() { printf '%02X' "$1"; }
# The radio's bytes for a maximum-deviation index and a tone-deviation index.
maxdev() { local i=$1; if ((i < 165)); then hex $((i / 11 * 16 + i % 11)); else hex $((240 + i - 165)); fi; }
tonedev() { local i=$1; if ((i < 32)); then hex $((i / 2 + (i % 2) * 16)); else hex $((47 + 16 * (i - 32))); fi; }

# name_field TEXT: in the file dialog, make the Name field active and replace
# its text by TEXT.
name_field() {
  keys M-n Home C-End
  raw "$1"
}

# cpu_ticks PID: user and system clock ticks the process has used so far.
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

# cpu_use PID SECONDS: the CPU the process used over that time, in
# hundredths of a percent of one core.
cpu_use() {
  local pid=$1 secs=$2 a b hz
  hz=$(getconf CLK_TCK)
  a=$(cpu_ticks "$pid")
  sleep "$secs"
  b=$(cpu_ticks "$pid")
  echo $(((b - a) * 10000 / (hz * secs)))
}

# wait_no_talvo [seconds]: until this test's talvo has ended.
wait_no_talvo() {
  poll_until "${1:-5}" no_talvo || fail "talvo still runs: pid $(talvo_pid)"
}
# no_talvo: whether this test's talvo has ended.
no_talvo() { [ -z "$(talvo_pid)" ]; }

# appears TEXT [seconds]: whether TEXT comes on the screen within that time
# (a test, not an assertion).
appears() { poll_until "${2:-10}" on_screen "$1"; }

# main_panel: the main screen without its clock (rows 1 to 23).
main_panel() { screen | sed -n '2,24p'; }

# e2e_mount_tmpfs DIR OPTIONS: mount a small tmpfs on DIR (made if missing),
# unmounted again when the test ends; false when mounting is not allowed.
E2E_MOUNTS=()
e2e_unmount_all() {
  tmux kill-server 2>/dev/null || true
  local m
  poll_until 5 no_talvo || true
  for m in "${E2E_MOUNTS[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  E2E_MOUNTS=()
}
e2e_mount_tmpfs() {
  mkdir -p "$1"
  mount -t tmpfs -o "$2" tmpfs "$1" 2>/dev/null || return 1
  E2E_MOUNTS=("$1" "${E2E_MOUNTS[@]}")
  trap 'e2e_unmount_all; e2e_cleanup' EXIT
}

# save_as NAME: Files/Save, the name typed into the Name field, Enter.
save_as() {
  keys M-f Down Enter
  wait_for "<Name>"
  name_field "$1"
  keys Enter
}

# wait_pid_gone PID [seconds]: until the process has ended (gone, or a zombie
# waiting for its parent).
wait_pid_gone() {
  poll_until "${2:-5}" pid_gone "$1" || fail "process $1 still runs: $(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null)"
}
# pid_gone PID: whether the process has ended (gone, or a zombie).
pid_gone() {
  local st
  st=$(awk '{ sub(/.*\) /, ""); print $1 }' "/proc/$1/stat" 2>/dev/null || true)
  [ -z "$st" ] || [ "$st" = Z ] || [ "$st" = X ]
}

# band_file_read_from DIR: with $TALVO and $SIM an installed copy whose band
# files are in DIR, mark DIR/LVHF_A.DEF (middle frequency 34.0 MHz), start the
# radio and talvo, choose Low VHF A and see that the marked file is the one read.
band_file_read_from() {
  sed -i 's/^b412,.*/b412,0206cc80/' "$1/LVHF_A.DEF"
  e2e_sim --announce-delay 300
  e2e_start "-d$E2E_DIR/radio"
  wait_for "Freq. Band"
  keys Enter
  wait_for "QM-4400 Alignment Software -- v 1.30" 15
  row 5 | grep -q "LVHF_A.DEF" || fail "file name: $(row 5)"
  row 5 | grep -q "Freq Mid   34.0 MHz" || fail "the band file in $1 was not read: $(row 5)"
  keys F10 Up Enter
  [ "$(exit_status)" = 0 ] || fail "exit status"
}

# general_tx_power FROM STEPS: the General Alignment screen opened on the
# band's TX Power FROM (its channel switch answered), then TX Power stepped up
# STEPS times, each step's six frames answered; the screen stays open.
general_tx_power() {
  local v=$1 i
  log_mark
  keys M-g Enter
  wait_for "TX Power         $v"
  wait_acked 1
  for ((i = 0; i < $2; i++)); do
    v=$((v + 1))
    log_mark
    keys PPage
    wait_for "TX Power         $v" 15
    wait_acked 6
  done
}

# tx_power_screen: Advanced, TX Power opened on the band's High Power 176,
# its channel switch answered; the screen stays open.
tx_power_screen() {
  log_mark
  keys M-a Enter
  wait_for "High Power       176" 10
  wait_acked 1
}

# tx_power_up: Page Up on High Power, 176 to 177, its one frame answered.
tx_power_up() {
  log_mark
  keys PPage
  wait_for "High Power       177" 10
  wait_acked 1
  expect_frames "$(frame C4 00 03 01 B1)"
}

# lead_pulled_in_a_step: the radio started again on the same line with its
# acknowledgements 3 s late, the TX Power screen opened, Page Up on High Power,
# and the radio's line ended while that acknowledgement is awaited: the
# communication error box, answered with Esc.
lead_pulled_in_a_step() {
  e2e_sim_stop
  e2e_sim_log late.log --fault late=3000
  tx_power_screen
  log_mark
  keys PPage
  wait_frames 1
  e2e_sim_stop
  wait_for "Communication Error" 5
  wait_for "Press <ESC> to Continue"
  keys Escape
}

# com_port_links: COM1 and COM2 (ttyS0, ttyS1 of a scratch device directory,
# named to TALVO by TALVO_DEV_DIR) both lead to the simulated radio.
com_port_links() {
  export TALVO_DEV_DIR="$E2E_DIR/dev"
  mkdir -p "$TALVO_DEV_DIR"
  ln -s "$E2E_DIR/radio" "$TALVO_DEV_DIR/ttyS0"
  ln -s "$E2E_DIR/radio" "$TALVO_DEV_DIR/ttyS1"
}

# expect_record FILE LINE...: the lines of the record FILE after their time
# stamps are these, in this order; every line starts with a local date and time.
RECORD_STAMP='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
expect_record() {
  local file=$1 got want
  shift
  [ -f "$file" ] || fail "no record $file"
  grep -Evq "^$RECORD_STAMP  " "$file" && fail "a line without its time: $(grep -Ev "^$RECORD_STAMP  " "$file")"
  got=$(cut -c22- "$file")
  want=$(printf '%s\n' "$@")
  [ "$got" = "$want" ] || fail "record $(basename "$file"):
$got
expected:
$want"
}

# ---- Automatic alignment ----

# msg_line: the message line (row 24) without its trailing blanks.
msg_line() { row 24 | sed 's/ *$//'; }

# box_lines: the lines inside the framed box on the screen (the results of
# F6 and F7), without the frame and the blanks at either end.
box_lines() {
  screen | awk -F'│' 'NF >= 3 { s = $2; sub(/^ /, "", s); sub(/ +$/, "", s); print s }'
}

# box_row LABEL: the box's line for the row LABEL, whose column is 15 wide
# and a blank.
box_row() { box_lines | awk -v p="$(printf '%-15.15s ' "$1")" 'index($0, p) == 1 { print; exit }'; }

# expect_box_row LABEL ERE: the box's line for LABEL matches ERE, which says
# what follows the label's column.
expect_box_row() {
  local line
  line=$(box_row "$1")
  [[ ${line:16} =~ ^$2$ && -n $line ]] || fail "the box's line for $1: '$line'
box:
$(box_lines)"
}

# PTT as the technician works it: the simulator's SIGUSR1 keys the radio and
# SIGUSR2 releases it.  PTT_HELD says what was done last (the simulator starts
# with it held when given --ptt held).
PTT_HELD=0
ptt_key() { kill -USR1 "$SIM_PID"; PTT_HELD=1; }
ptt_release() { kill -USR2 "$SIM_PID"; PTT_HELD=0; }

# answer_ptt: does what the message line asks of PTT, once for each time it
# asks (a carrier lost asks again).
PTT_ASKED=""
answer_ptt() {
  local m
  m=$(msg_line)
  case $m in
    *": Press and hold PTT"* | *": carrier lost. Press and hold PTT"*)
      if [ "$PTT_ASKED" != "$m" ] || ((!PTT_HELD)); then ptt_key; fi ;;
    *": release PTT"*)
      if [ "$PTT_ASKED" != "$m" ] || ((PTT_HELD)); then ptt_release; fi ;;
    *) m="" ;;
  esac
  PTT_ASKED=$m
}

# run_done: answers PTT; whether the results box of F6 or F7 is up.
run_done() {
  answer_ptt
  box_lines | grep -q "^   Press any key$"
}

# wait_results SECONDS: until F6's or F7's box is up, PTT answered meanwhile.
wait_results() {
  poll_until "$1" run_done || fail "waited $1s for the results of the run"
}
