#!/usr/bin/env bash
# Sessions whose radio fails and recovers: a radio that does not acknowledge
# (the message line after 2 s, Esc abandons), a reply with a wrong checksum
# (Communication Error, the band box again), a line that hangs up (the
# communication error box; the simulator started again on the same line and
# the next exchange works).
source "$(dirname "$0")/lib.bash"

NO_ANSWER="No answer from radio ...   Press <ESC> to abandon"
now_ms() { e2e_now_ms; }

# no_answer_then_esc: the message line comes about 2 s after the frame went
# out; Esc abandons the exchange and the message goes.
no_answer_then_esc() {
  local n=$1 t0 t1
  wait_frames "$n"
  t0=$(now_ms)
  wait_for "$NO_ANSWER" 6
  t1=$(now_ms)
  (( t1 - t0 >= 1500 && t1 - t0 <= 3500 )) || fail "the message came $((t1 - t0)) ms after the frame"
  keys Escape
  wait_gone "$NO_ANSWER" 5
}

# ---- No acknowledgement ----
e2e_sim_log noack.log --announce-delay 300 --fault noack
e2e_start "-d$E2E_DIR/radio"
wait_for "Freq. Band"
log_mark
keys Enter
# Greeting and serial number are answered; the tone-off and signalling-off
# commands are not: each waits until Esc.
no_answer_then_esc 3
no_answer_then_esc 4
wait_for "QM-4400 Alignment Software -- v 1.30" 10
row 4 | grep -q "QM440001" || fail "serial number after abandoned commands"

# TX Power: the channel switch and one step, each abandoned with Esc; the step
# is not sent again after Esc, and the screen keeps the value the radio holds.
log_mark
keys M-a Enter
no_answer_then_esc 1
wait_for "High Power       176"
log_mark
keys PPage
no_answer_then_esc 1
sleep 0.5
row 6 | grep -q "High Power       176" || fail "a value the radio did not take is shown: $(row 6)"
expect_frames "$(frame C4 00 03 01 B1)"
keys Escape
wait_gone "High Power"

# A good radio on the line takes one step; then it stops acknowledging again.
e2e_sim_stop
e2e_sim_log good.log --announce-delay 300
tx_power_screen
tx_power_up
keys Escape
wait_gone "High Power"
e2e_sim_stop
e2e_sim_log noack1b.log --announce-delay 300 --fault noack

# EXit with the values unconfirmed: TALVO stays and says why.
keys F10 Up Enter
wait_for "Quit and Save data to Radio?"
log_mark
keys Enter
# The radio on the line was opened anew: it is greeted before the end command.
wait_frames 3
expect_frames "21 00 02 2A 4D" "B5 00 02 81 38" "D4 00 01 D5"
# The radio, its alignment ended, announces itself every 500 ms while TALVO
# waits for the acknowledgement; those bytes must not hide the message.
appears "$NO_ANSWER" 3 ||
  fail "a radio that sends other bytes (here its announcements) but no acknowledgement gets no 'No answer from radio' message"
keys Escape
wait_for "The radio did not confirm the end of alignment."
keys Space
wait_gone "The radio did not confirm"
wait_for "<Space> for change Test Parameters"

# The radio answers again (a good lead): EXit now ends with the values stored,
# once the radio on the line opened anew has been greeted.
e2e_sim_stop
e2e_sim_log noack2.log --announce-delay 300
log_mark
keys F10 Up Enter
wait_for "Quit and Save data to Radio?"
keys Enter
[ "$(exit_status 10)" = 0 ] || fail "exit status after the radio came back"
expect_frames "21 00 02 2A 4D" "B5 00 02 81 38" "D4 00 01 D5"
tty_restored || fail "the terminal was not restored"
e2e_sim_stop

# ---- Wrong reply checksum ----
e2e_sim_log badsum.log --announce-delay 300 --fault badsum
e2e_restart "-d$E2E_DIR/radio"
wait_for "Freq. Band"
log_mark
keys Enter
wait_for "Communication Error" 10
wait_for "Press <ESC> to Continue"
expect_frames "21 00 02 2A 4D"
keys Escape
# The connection box says it too, then the cycle starts again at the band box.
wait_gone "Press <ESC> to Continue" 5
wait_for "Communication Error" 5
keys Escape
wait_for "Freq. Band" 5
screen | grep -q "Communication Error" && fail "the error is still on the screen"
expect_frames "21 00 02 2A 4D"
keys Escape
[ "$(exit_status 5)" = 0 ] || fail "Esc at the band box after the error"
tty_restored || fail "the terminal was not restored after the checksum error"
e2e_sim_stop

# ---- The line hangs up at the first frame after start-up ----
e2e_sim_log hangup.log --announce-delay 300 --fault hangup-after=4
e2e_restart "-d$E2E_DIR/radio"
connect 0
log_mark
keys M-a Enter
wait_for "Communication Error" 10
wait_log "line hung up"
wait_for "Press <ESC> to Continue"
# The simulator went with its line; it is started again on the same path.
sim_ended() { ! kill -0 "$SIM_PID" 2>/dev/null; }
poll_until 5 sim_ended || fail "the simulator did not end with its line"
SIM_PID=""
e2e_sim_log again.log --announce-delay 300
keys Escape
wait_gone "Press <ESC> to Continue"
wait_for "High Power       176"
# The line was lost: the radio on it is greeted before the step goes out.
log_mark
keys PPage
wait_for "High Power       177" 10
wait_acked 1
expect_frames "21 00 02 2A 4D" "B5 00 02 81 38" "$(frame C4 00 03 01 B1)"
keys Escape
wait_gone "High Power"
keys F10 Up Enter
wait_for "Quit and Save data to Radio?"
log_mark
keys Enter
[ "$(exit_status 10)" = 0 ] || fail "exit status after the hang-up"
expect_frames "D4 00 01 D5"
tty_restored || fail "the terminal was not restored after the hang-up"
echo "radio faults session: ok"
