#!/usr/bin/env bash
# The terminal hangs up in the middle of a session on an alignment screen
# (idle, or waiting for the radio): talvo ends, leaves no process behind and
# gives the terminal back.
source "$(dirname "$0")/lib.bash"

modes() { tmux display -p -t "$SESSION" '#{mouse_any_flag} #{mouse_sgr_flag} #{alternate_on}'; }

e2e_sim_log sim.log --announce-delay 300
e2e_start "-d$E2E_DIR/radio"
connect 0
log_mark
keys M-a Down Enter
wait_for "MIC Sens. High" 10
wait_acked 1
pid=$(talvo_pid)
[ -n "$pid" ] || fail "no talvo process"
[ "$(modes)" = "1 1 1" ] || fail "terminal modes while running: $(modes)"

# SIGHUP, as the terminal sends when it goes away.
kill -HUP "$pid"
status=$(exit_status 5)
echo "talvo ended with status $status on SIGHUP"
[ "$status" != 0 ] || fail "a hang-up ended talvo with status 0"
tty_restored || fail "the terminal settings were not restored after SIGHUP"
[ "$(modes)" = "0 0 0" ] || fail "terminal modes after SIGHUP: $(modes)"
wait_pid_gone "$pid" 5
wait_no_talvo 5

# SIGHUP while TALVO waits for an acknowledgement that does not come.
e2e_sim_stop
e2e_sim_log noack.log --announce-delay 300 --fault noack
e2e_restart "-d$E2E_DIR/radio"
wait_for "Freq. Band"
keys Enter
for _ in 1 2; do
  wait_for "No answer from radio" 6
  keys Escape
  wait_gone "No answer from radio"
done
wait_for "<Space> for change Test Parameters" 10
keys M-a Enter
wait_for "No answer from radio" 6
pid=$(talvo_pid)
kill -HUP "$pid"
status=$(exit_status 5)
[ "$status" != 0 ] || fail "a hang-up during an exchange ended talvo with status 0"
tty_restored || fail "the terminal settings were not restored after SIGHUP during an exchange"
[ "$(modes)" = "0 0 0" ] || fail "terminal modes after SIGHUP during an exchange: $(modes)"
wait_pid_gone "$pid" 5

# The terminal itself goes away (the session is killed) on the Receive screen.
e2e_sim_stop
e2e_sim_log sim2.log --announce-delay 300
e2e_restart "-d$E2E_DIR/radio"
connect 0
log_mark
keys M-a Up Enter
wait_for "Line Out" 10
wait_acked 1
pid=$(talvo_pid)
[ -n "$pid" ] || fail "no talvo process in the second run"
tmux kill-session -t "$SESSION"
wait_pid_gone "$pid" 5
wait_no_talvo 5
echo "terminal hang-up drill: ok"
