#!/usr/bin/env bash
# A radio that dies after the connection: a change is sent, then EXit and
# "Quit and Save data to Radio?" OK; the end command is never answered.
# TALVO says so and offers a way out: any key stays (as before), Q quits
# anyway with exit status 3 and the terminal restored.
source "$(dirname "$0")/lib.bash"

NO_ANSWER="No answer from radio ...   Press <ESC> to abandon"

# The greeting, the two resets, the TX Power screen's channel switch and one
# step are answered; after those six frames the radio says nothing more.
e2e_sim_log sim.log --announce-delay 300 --fault mute-after=6
e2e_start "-d$E2E_DIR/radio"
connect 0
tx_power_screen
tx_power_up
keys Escape
wait_gone "High Power"

# exit_unconfirmed: EXit, confirmed; the end command goes out and is not
# answered; Esc abandons the wait, and TALVO says that the radio did not confirm.
exit_unconfirmed() {
  keys F10 Up Enter
  wait_for "Quit and Save data to Radio?"
  log_mark
  keys Enter
  wait_frames 1
  expect_frames "D4 00 01 D5"
  wait_log "no answer: the radio has died"
  wait_for "$NO_ANSWER" 6
  keys Escape
  wait_for "The radio did not confirm the end of alignment."
}

exit_unconfirmed
screen | grep -qF "Q: quit anyway. The radio keeps the new values" || fail "the notice offers no way out"
screen | grep -qF "only until it is switched off." || fail "the notice does not say what quitting costs"

# Any other key stays: the main screen, TALVO still running.
keys Space
wait_gone "The radio did not confirm"
wait_for "<Space> for change Test Parameters"
[ -n "$(talvo_pid)" ] || fail "talvo ended on a key other than Q"

# Again, and this time quit anyway.
exit_unconfirmed
keys q
[ "$(exit_status 10)" = 3 ] || fail "exit status after quitting anyway"
tty_restored || fail "the terminal was not restored"
[ -z "$(talvo_pid)" ] || fail "talvo still runs"
grep -q "end of alignment: values stored" "$SIM_LOG" && fail "the dead radio stored the values"
echo "dead radio drill: ok"
