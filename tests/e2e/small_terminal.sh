#!/usr/bin/env bash
# The terminal made too small in the middle of a session: after a value was
# sent to the radio, Esc at the message does not end TALVO (that would lose
# what only the radio holds); growing the terminal brings the screen back.
# With nothing changed, Esc at the message ends TALVO as before, and the
# radio's record ends with a line that says so.
source "$(dirname "$0")/lib.bash"

# shrink: the message for a 60x20 terminal is up.
shrink() {
  tmux resize-window -t "$SESSION" -x 60 -y 20
  wait_for "60x20"
  sleep 0.3  # the technician reads it before answering
}
still_runs() {
  [ -n "$(talvo_pid)" ] || fail "talvo has ended: $1"
  screen | grep -q "TALVO-EXIT=" && fail "talvo has ended: $1"
  return 0
}

e2e_sim_log sim.log --announce-delay 300
e2e_start "-d$E2E_DIR/radio"
connect 0
tx_power_screen
tx_power_up

shrink
screen | tr '\n' ' ' | grep -q "changes not yet stored" || fail "the message does not say why it must be enlarged"
screen | grep -q "press Esc to quit" && fail "the message offers Esc to quit"
keys Escape
sleep 0.5
still_runs "Esc at the message with a change in the radio"
screen | grep -q "60x20" || fail "the message went away while the terminal is still small"
tmux resize-window -t "$SESSION" -x 80 -y 25
wait_for "High Power       177" 5
# The Esc went to the message, not to the screen: the TX Power screen is still up.
sleep 0.3
screen | grep -q "High Power       177" || fail "the Esc at the message reached the screen"
log_mark
keys Escape
wait_gone "High Power"
expect_frames
tmux kill-server 2>/dev/null || true
wait_no_talvo 5

# Nothing changed: Esc at the message ends TALVO as before.
e2e_sim_stop
e2e_sim_log sim2.log --announce-delay 300
e2e_restart "-d$E2E_DIR/radio"
connect 0
shrink
screen | grep -q "press Esc to quit" || fail "the message does not offer Esc"
keys Escape
[ "$(exit_status 5)" = 1 ] || fail "exit status after Esc at the message"
tty_restored || fail "the terminal was not restored"
last=$(tail -2 "$E2E_DIR/work/records/QM440001.log" | cut -c22-)
[ "$last" = "start      QM440001, band Low VHF A, file LVHF_A.DEF, device $(realpath "$E2E_DIR/radio")
end        quit at the too-small terminal, nothing to store" ] || fail "the record ends with: $last"
echo "small terminal: ok"
