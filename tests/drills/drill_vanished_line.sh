#!/usr/bin/env bash
# The line vanishes (the simulator is ended) while TALVO waits for an
# acknowledgement on the TX Power screen: the communication error box, then
# the port notice, which tries the command again for any key and gives it up
# for Esc; TALVO goes on, and once the radio is back on the same line the
# next exchange works.
source "$(dirname "$0")/lib.bash"

# clear_port_notices MAX KEY DONE: answers each "Problem with COM port" notice
# with KEY until DONE is on the screen; the count is left in $notices.
clear_port_notices() {
  local max=$1 key=$2 done_text=$3
  notices=0
  poll_until 20 answer_port_notice || true
}
# answer_port_notice: one look for clear_port_notices: a notice there is
# answered (and looked for again), DONE on the screen ends the wait.
answer_port_notice() {
  if on_screen "Problem with COM port"; then
    notices=$((notices + 1))
    screen >"$E2E_DIR/notice.txt"
    [ "$notices" -le "$max" ] || fail "more than $max port notices for one step"
    keys "$key"
    sleep 0.5  # the next notice looks the same: give this one time to go
    return 1
  fi
  on_screen "$done_text"
}


e2e_sim_log sim.log --announce-delay 300
e2e_start "-d$E2E_DIR/radio"
connect 0
# A radio whose acknowledgements come 3 s late leaves time to pull the lead in
# the middle of one; TALVO opens the line again at its next exchange.
lead_pulled_in_a_step
# The next attempts find no device: the notice says so.
wait_for "Problem with COM port" 5
screen | grep -q "no such device" || fail "the notice does not say why"
# Any other key tries the same command again: with the device still gone the
# notice comes back, as often as it is asked to; Esc then gives the step up.
keys Space
sleep 0.5
wait_for "Problem with COM port" 5
keys Space
sleep 0.5
wait_for "Problem with COM port" 5
clear_port_notices 1 Escape "High Power       176"
screen | grep -q "Communication Error\|Problem with COM port" && fail "a box is left after Esc"
# The step was given up: the row shows what the radio holds.
row 6 | grep -q "High Power       176" || fail "a step given up is shown as taken: $(row 6)"

# TALVO is still usable: the radio is back on the same line; the next step
# greets it (the line was lost: it might be another radio) and goes on.
e2e_sim_log again.log --announce-delay 300
log_mark
keys PPage
wait_for "High Power       177" 10
wait_acked 1
expect_frames "21 00 02 2A 4D" "B5 00 02 81 38" "$(frame C4 00 03 01 B1)"
keys Escape
wait_gone "High Power"

# A step on General Alignment with the lead pulled: each of its channel
# switches and sends meets the missing device (channel 2 High is 177 from
# the TX Power screen).  Count the notices the
# technician has to clear for that one key.
log_mark
keys M-g Enter
wait_for "TX Power         177"
wait_acked 1
e2e_sim_stop
keys PPage
wait_for "Problem with COM port" 10
clear_port_notices 20 Escape "TX Power         177"
sleep 1   # room for a notice that must not come
screen | grep -qF "Problem with COM port" && fail "a notice came after the step was given up"
# Given up, the step is not shown as taken.
screen | grep -qF "TX Power         177" || fail "the step did not end: $(row 6)"
keys Escape
wait_gone "General Alignment"
e2e_sim_log back.log --announce-delay 300
# The notice says that Esc gives up: one Esc gives up the whole step, its
# channel switches and values alike.
[ "$notices" = 1 ] || fail "one Page Up with the lead pulled showed $notices port notices, Esc on each"
grep -qF "Press <ESC> to give up, any other key to try again" "$E2E_DIR/notice.txt" ||
  fail "the port notice does not tell its keys"

keys F10 Up Enter
wait_for "Quit and Save data to Radio?"
log_mark
keys Enter
[ "$(exit_status 10)" = 0 ] || fail "exit status"
expect_frames "21 00 02 2A 4D" "B5 00 02 81 38" "D4 00 01 D5"
tty_restored || fail "the terminal was not restored"
[ -z "$(talvo_pid)" ] || fail "talvo still runs"
echo "vanished line drill: ok"
