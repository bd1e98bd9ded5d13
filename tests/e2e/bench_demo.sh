#!/usr/bin/env bash
# scripts/demo --bench: TALVO and the simulator's bench view side by side.
# With PTT held, Page Up on General/TX Power raises the power the bench view
# reads; SIGUSR2 releases PTT (nothing is transmitted), SIGUSR1 keys it again.
# The demo's files are the test's own (TALVO_DEMO_DIR, TALVO_DEMO_LOG): the
# build tree's demo directory and frame log stay as they were.
source "$(dirname "$0")/lib.bash"
DEMO="$(cd "$(dirname "$0")/../.." && pwd)/scripts/demo"
SIM_LOG="$E2E_DIR/demo-sim.log"

# demo_files: what the build tree's own demo files are now (names, sizes,
# modification times), or that they are not there.
demo_files() {
  if [ -d "$BUILD/demo" ]; then find "$BUILD/demo" -printf '%P %y %s %T@\n' | sort; else echo "no demo directory"; fi
  if [ -e "$BUILD/qm4400-sim.log" ]; then stat -c '%s %y' "$BUILD/qm4400-sim.log"; else echo "no frame log"; fi
}
demo_files >"$E2E_DIR/demo-files.before"

# The demo's own tmux server goes with the test.
demo_cleanup() {
  local s
  for s in "$E2E_DIR"/tmux-*/talvo-demo-*; do
    [ -S "$s" ] && { tmux -S "$s" kill-server 2>/dev/null || true; }
  done
  e2e_cleanup
}
trap demo_cleanup EXIT

tmux -f /dev/null new-session -d -s "$SESSION" -x 130 -y 25 \
  "TALVO_BUILD_DIR='$BUILD' TALVO_DEMO_DIR='$E2E_DIR/demo' TALVO_DEMO_LOG='$SIM_LOG' '$DEMO' --bench --ptt held --announce-delay 300 --unit-seed 7; echo DEMO-EXIT=\$?; sleep 30"
tmux set -sg escape-time 0

# power: the RF power the bench view shows, in W.
power() { screen | sed -n 's/.*RF power *\([0-9.]*\) W.*/\1/p' | head -1; }
# settled_power: the reading once it no longer says it is settling.
settled_power() {
  local i
  for i in $(seq 40); do
    screen | grep -q "RF power.*settling" || { power; return 0; }
    sleep 0.05
  done
  fail "the power reading stays settling"
}
more() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

wait_for "QM-4400 bench" 120  # the first build may come first
wait_for "PTT        KEYED"
wait_for "Freq. Band" 10
keys Enter
wait_for "<Space> for change Test Parameters" 20
keys M-g Enter
wait_for "TX Power         176" 10
sleep 0.5
p0=$(settled_power)
for v in 177 178 179; do
  keys PPage
  wait_for "TX Power         $v" 10
done
sleep 1.2
p1=$(settled_power)
more "$p1" "$p0" || fail "TX Power 176 -> 179 took the power from $p0 W to $p1 W"

sock=$(ls -d "$E2E_DIR"/tmux-*/talvo-demo-* | head -1)
pane=$(tmux -S "$sock" display-message -p -t demo.1 '#{pane_pid}')
sim=$(pgrep -P "$pane" -f qm4400-sim || echo "$pane")
grep -q qm4400-sim "/proc/$sim/cmdline" || fail "no simulator in the bench pane"
kill -USR2 "$sim"
wait_for "PTT        released" 5
wait_for "RF power     0.0 W" 5
kill -USR1 "$sim"
wait_for "PTT        KEYED" 5
sleep 0.5
p2=$(settled_power)
awk -v a="$p1" -v b="$p2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 0.05 * a) }' ||
  fail "keyed again: $p2 W, before $p1 W"

keys Escape
wait_gone "General Alignment"
keys F10 Up Enter
wait_for "Quit and Save data to Radio?"
keys Enter
wait_for "DEMO-EXIT=0" 10

# The session went into the test's own files ...
grep -q "stored in radio" "$E2E_DIR/demo/records/QM440001.log" ||
  fail "no record of the session in TALVO_DEMO_DIR: $(ls -R "$E2E_DIR/demo" 2>&1)"
[ -f "$E2E_DIR/demo/TALVO.CFG" ] || fail "no TALVO.CFG in TALVO_DEMO_DIR"
grep -q "D4 00 01 D5" "$SIM_LOG" || fail "the end command is not in TALVO_DEMO_LOG"
# ... and none into the build tree's.
demo_files >"$E2E_DIR/demo-files.after"
diff "$E2E_DIR/demo-files.before" "$E2E_DIR/demo-files.after" >"$E2E_DIR/demo-files.diff" ||
  fail "the build tree's demo files changed: $(cat "$E2E_DIR/demo-files.diff")"
echo "bench demo: ok"
