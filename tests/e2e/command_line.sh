#!/usr/bin/env bash
# Options: the usage and error boxes, their exit status, a terminal too small.
source "$(dirname "$0")/lib.bash"

# Each option with the text its box shows and the line left on the terminal
# once it is restored; every box ends with status 1 after a key.
while IFS='|' read -r opt text after; do
  e2e_start "'$opt'"
  wait_for "$text"
  wait_for "Press any key"
  keys Space
  [ "$(exit_status)" = 1 ] || fail "$opt: exit status"
  tty_restored || fail "$opt: the terminal was not restored"
  screen | grep -qF -- "$after" || fail "$opt: not left on the terminal: $after"
  tmux kill-server 2>/dev/null || true
done <<'CASES'
-h|talvo [-h/?] [-c<n>]|usage: talvo [-h|-?] [-c<n>] [-d<device>] [-i<address>] [-t<file>] [-v<n>]
-H|talvo [-h/?] [-c<n>]|usage: talvo
-?|talvo [-h/?] [-c<n>]|usage: talvo
/?|talvo [-h/?] [-c<n>]|usage: talvo
-c3|***   Bad COM port   ***|talvo: bad COM port -c3: -c1 or -c2 (talvo -h for the options)
-c4|***   Bad COM port   ***|talvo: bad COM port -c4
-c|***   Bad COM port   ***|talvo: bad COM port -c:
-x|***   Bad Option   ***|talvo: bad option -x (talvo -h for the options)
-|***   Bad Option   ***|talvo: bad option - (
CASES

# The usage stays readable after the key, with -d, -t and the manual; the box
# itself went with the program's screen.
e2e_start -h -t"$E2E_DIR/h-trace.txt"
wait_for "Press any key"
keys Space
exit_status >/dev/null
for text in "-d<device>" "-d/dev/ttyUSB0" "-t<file>" "man talvo"; do
  screen | grep -qF -- "$text" || fail "-h: the usage left on the terminal lacks $text"
done
screen | grep -qF "Press any key" && fail "-h: the box is still on the terminal"
[ -e "$E2E_DIR/h-trace.txt" ] && fail "-h -t<file>: a trace file was made for a run that only shows the usage"
tmux kill-server 2>/dev/null || true

# -t is an option among the others: a bad option before or after it, or a
# trace file that cannot be opened, still give the box.
for args in "-x -t/nonexistent-dir/trace.txt" "-t/nonexistent-dir/trace.txt -x"; do
  e2e_start "$args"
  wait_for "***   Bad Option   ***"
  keys Space
  [ "$(exit_status)" = 1 ] || fail "$args: exit status"
  tmux kill-server 2>/dev/null || true
done

# A path is not an option: talvo says how to give it and ends before the
# terminal is taken (nothing on standard output, no TALVO.CFG made).
touch "$E2E_DIR/trace.txt"
while IFS='|' read -r arg says; do
  mkdir -p "$E2E_DIR/nowhere" && cd "$E2E_DIR/nowhere"
  rc=0
  "$TALVO" "$arg" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null || rc=$?
  cd - >/dev/null
  [ "$rc" = 1 ] || fail "$arg: exit status $rc"
  [ ! -s "$E2E_DIR/out" ] || fail "$arg: wrote to standard output: $(od -c "$E2E_DIR/out" | head -3)"
  [ "$(cat "$E2E_DIR/err")" = "$says" ] || fail "$arg: said: $(cat "$E2E_DIR/err")"
  [ -e "$E2E_DIR/nowhere/TALVO.CFG" ] && fail "$arg: TALVO.CFG was made"
done <<CASES
/dev/null|talvo: /dev/null is a device, not an option: a serial device is given as -d/dev/null
$E2E_DIR/trace.txt|talvo: $E2E_DIR/trace.txt is a file, not an option: a trace file is given as -t$E2E_DIR/trace.txt
CASES
# In a terminal: the explanation stands there and the terminal was never taken.
e2e_start /dev/null
[ "$(exit_status)" = 1 ] || fail "/dev/null: exit status"
screen | grep -qF -- "/dev/null is a device, not an option" || fail "/dev/null: no explanation on the terminal"
tty_restored || fail "/dev/null: the terminal settings changed"
tmux kill-server 2>/dev/null || true
echo "options: ok"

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
  pid=$(talvo_pid)
  [ -n "$pid" ] || fail "no talvo to signal"
  kill -"$sig" "$pid"
  exit_status >/dev/null
  tty_restored || fail "SIG$sig: the terminal was not restored"
  tmux kill-server 2>/dev/null || true
done
echo "command line: ok"

# A trace file that cannot be opened is reported and talvo does not start.
out=$("$TALVO" -t/nonexistent-dir/trace.txt 2>&1 </dev/null) && fail "talvo started with a bad trace file"
echo "$out" | grep -q "trace file /nonexistent-dir/trace.txt" || fail "no message for a bad trace file: $out"
echo "bad trace file: ok"
