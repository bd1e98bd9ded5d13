#!/usr/bin/env bash
# A radio that never announces itself: the connection box waits without
# costing CPU, other keys are swallowed, Esc leads to the quit question.
source "$(dirname "$0")/lib.bash"

e2e_sim_log sim.log --fault silent
e2e_start "-d$E2E_DIR/radio"
wait_for "Freq. Band"
keys Enter
wait_for "Hold [MON] button while Power on"
wait_for "Press <ESC> to Exit"

pid=$(talvo_pid)
[ -n "$pid" ] || fail "no talvo process"
used=$(cpu_use "$pid" 5)
echo "CPU while waiting for a silent radio: $((used / 100)).$(printf %02d $((used % 100)))% of one core over 5 s"
[ "$used" -lt 50 ] || fail "CPU $used/100 % while waiting is above 0.5%"

# A key other than Esc does nothing; the box stays.
keys x Space
sleep 0.3
screen | grep -qF "Hold [MON] button while Power on" || fail "a key other than Esc closed the connection box"
[ -z "$(frames_all)" ] || fail "frames sent to a silent radio: $(frames_all)"

keys Escape
wait_for "Do you want to Quit alignment?"
keys Enter
[ "$(exit_status 5)" = 0 ] || fail "exit status after quitting at the connection box"
tty_restored || fail "the terminal was not restored"
[ -z "$(frames_all)" ] || fail "frames sent: $(frames_all)"
echo "silent radio drill: ok"
