#!/usr/bin/env bash
# The real talvo in an 80x25 tmux against the simulated radio: band box,
# connection, the main screen, the menu bar, About, Ctrl-C, EXit.
source "$(dirname "$0")/lib.bash"

e2e_sim --announce-delay 300 --serial QM4400E2
e2e_start "-d$E2E_DIR/radio"

wait_for "Freq. Band"
keys Enter
wait_for "QM-4400 Alignment Software -- v 1.30" 15

[[ "$(row 0)" == " Files  General  Advanced  Help"* ]] || fail "menu bar: $(row 0)"
row 4 | grep -q "QM4400E2" || fail "serial number on the main screen"
row 24 | grep -qF "  <Space> for change Test Parameters   F10 for menus" || fail "status text: $(row 24)"
[ -f "$E2E_DIR/work/TALVO.CFG" ] || fail "TALVO.CFG was not created"
[ "$(stat -c %s "$E2E_DIR/work/TALVO.CFG")" = 64 ] || fail "TALVO.CFG is not 64 bytes"

# The clock at column 72 moves on.
t1=$(row 0 | cut -c73-80)
sleep 1.2
t2=$(row 0 | cut -c73-80)
[[ "$t1" =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] || fail "clock: '$t1'"
[ "$t1" != "$t2" ] || fail "the clock stands still at $t1"

# Idle on the main screen costs (almost) no CPU.
pid=$(talvo_pid)
[ -n "$pid" ] || fail "no talvo process"
ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
a=$(ticks); sleep 5; b=$(ticks)
used=$(( (b - a) * 10000 / (hz * 5) ))   # hundredths of a percent of one core
echo "idle CPU on the main screen: $((used / 100)).$(printf %02d $((used % 100)))% of one core over 5 s"
[ "$used" -lt 50 ] || fail "idle CPU $used/100 % is above 0.5%"

# F10 opens Files; the comment of Configure reads as spelled; Right from Help wraps.
keys F10
wait_for "Retrieve screen data from disk"
keys Down Down
wait_for "Configure PC diplay, COM Port."
keys Escape
wait_gone "Configure PC diplay, COM Port."
keys M-h
wait_for "Information on TALVO"
keys Right
wait_for "Retrieve screen data from disk"
keys Escape

# About until a key.
keys M-h Enter
wait_for "QM-4400 Alignment Software"
wait_for "1.30"
keys Space

# Ctrl-C is a warning, not an end.
keys C-c
wait_for "Don't do that"
wait_for "It might do some damage!"
keys Space
wait_gone "Don't do that"

# EXit with nothing edited ends at once with status 0.
keys F10 Up Enter
status=$(exit_status 10)
[ "$status" = 0 ] || fail "exit status $status"
radio_log_has "21 00 02 2A 4D" || fail "the greeting frame is not in the radio's log"
radio_log_has "B5 00 02 81 38" || fail "the serial number request is not in the radio's log"
echo "main screen session: ok"

# -t: a serial trace of the whole session.
tmux kill-server 2>/dev/null || true
kill "$SIM_PID"; wait "$SIM_PID" 2>/dev/null || true   # a fresh radio, switched on again
e2e_sim --announce-delay 300 --serial QM4400E2
e2e_start "-d$E2E_DIR/radio" "-t$E2E_DIR/trace.txt"
wait_for "Freq. Band"
keys Enter
wait_for "QM-4400 Alignment Software -- v 1.30" 15
keys F10 Up Enter
[ "$(exit_status 10)" = 0 ] || fail "exit status with a trace"
grep -q " TX 21 00 02 2A 4D$" "$E2E_DIR/trace.txt" || fail "the greeting is not in the trace"
grep -q " TX B5 00 02 81 38$" "$E2E_DIR/trace.txt" || fail "the serial number request is not in the trace"
grep -q " RX B5 00 09 51 4D 34 34 30 30 45 32 9B$" "$E2E_DIR/trace.txt" || fail "the serial number reply is not in the trace"
echo "serial trace: ok"
