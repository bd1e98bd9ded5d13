#!/usr/bin/env bash
# Options: the usage and error boxes, their exit status, a terminal too small.
source "$(dirname "$0")/lib.bash"

# Each option with the text its box shows; every box ends with status 1 after a key.
while IFS='|' read -r opt text; do
  e2e_start "'$opt'"
  wait_for "$text"
  wait_for "Press any key"
  keys Space
  [ "$(exit_status)" = 1 ] || fail "$opt: exit status"
  tmux kill-server 2>/dev/null || true
done <<'CASES'
-h|talvo [-h/?] [-c<n>]
-H|talvo [-h/?] [-c<n>]
-?|talvo [-h/?] [-c<n>]
/?|talvo [-h/?] [-c<n>]
-c3|***   Bad COM port   ***
-c4|***   Bad COM port   ***
-c|***   Bad COM port   ***
-x|***   Bad Option   ***
-|***   Bad Option   ***
CASES

# A 70x20 terminal gets a clear message; growing it shows the band box.
e2e_start_sized 70 20 -d/dev/null
wait_for "80"
screen | grep -qi "terminal" || fail "no message for a small terminal"
tmux resize-window -t "$SESSION" -x 80 -y 25
wait_for "Freq. Band"
keys Escape
[ "$(exit_status)" = 0 ] || fail "Esc at the band box: exit status"
tty_restored || fail "the terminal was not restored"
tmux kill-server 2>/dev/null || true

# SIGTERM and SIGHUP while a menu is open leave the terminal restored.
for sig in TERM HUP; do
  e2e_start -d/dev/null
  wait_for "Freq. Band"
  pkill -"$sig" -f "^$TALVO" || fail "no talvo to signal"
  exit_status >/dev/null
  tty_restored || fail "SIG$sig: the terminal was not restored"
  tmux kill-server 2>/dev/null || true
done
echo "command line: ok"

# A trace file that cannot be opened is reported and talvo does not start.
out=$("$TALVO" -t/nonexistent-dir/trace.txt 2>&1 </dev/null) && fail "talvo started with a bad trace file"
echo "$out" | grep -q "trace file /nonexistent-dir/trace.txt" || fail "no message for a bad trace file: $out"
echo "bad trace file: ok"
