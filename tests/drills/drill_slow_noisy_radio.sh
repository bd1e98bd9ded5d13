#!/usr/bin/env bash
# Radios that answer late (500 ms after each command), through line noise, or
# with replies that start with the command minus one: every exchange still
# works, only slower.
source "$(dirname "$0")/lib.bash"

now_ms() { e2e_now_ms; }

# one_step: on General Alignment, TX Power 176 up to 177 on all channels;
# STEP_MS is how long the step took.
one_step() {
  local t0 t1
  log_mark
  keys M-g Enter
  wait_for "TX Power         176" 10
  wait_acked 1
  log_mark
  t0=$(now_ms)
  keys PPage
  wait_for "TX Power         177" 20
  t1=$(now_ms)
  wait_acked 6
  expect_frames "$(frame B4 00 03 01 01)" "$(frame C4 00 03 01 B1)" \
    "$(frame B4 00 03 03 01)" "$(frame C4 00 03 01 B1)" \
    "$(frame B4 00 03 02 01)" "$(frame C4 00 03 01 B1)"
  keys Escape
  wait_gone "TX Power         177"
  STEP_MS=$((t1 - t0))
}

# exit_storing: EXit, confirm, D4 acknowledged, status 0.
exit_storing() {
  keys F10 Up Enter
  wait_for "Quit and Save data to Radio?"
  log_mark
  keys Enter
  [ "$(exit_status 15)" = 0 ] || fail "$1: exit status"
  expect_frames "D4 00 01 D5"
  tty_restored || fail "$1: the terminal was not restored"
}

# Late acknowledgements: each of the six frames waits 500 ms more.
e2e_sim_log late.log --announce-delay 300 --fault late=500 --serial QM44LATE
e2e_start "-d$E2E_DIR/radio"
connect 0
row 4 | grep -q "QM44LATE" || fail "late: serial number"
one_step
echo "a step with acknowledgements 500 ms late took $STEP_MS ms"
[ "$STEP_MS" -ge 3000 ] || fail "late: the step took only $STEP_MS ms; were the acknowledgements waited for?"
grep -q "acknowledged late" "$SIM_LOG" || fail "late: the radio did not answer late"
screen | grep -q "No answer from radio" && fail "late: 'No answer' shown for a half-second delay"
exit_storing late
e2e_sim_stop

# Noise before, inside and after every reply and acknowledgement.
e2e_sim_log noise.log --announce-delay 300 --fault noise --serial QM44NOIS
e2e_restart "-d$E2E_DIR/radio"
connect 0
row 4 | grep -q "QM44NOIS" || fail "noise: serial number $(row 4)"
one_step
exit_storing noise
e2e_sim_stop

# Replies that start with the command minus one are taken.
e2e_sim_log minus1.log --announce-delay 300 --fault minus1 --serial QM44MIN1
e2e_restart "-d$E2E_DIR/radio"
connect 0
row 4 | grep -q "QM44MIN1" || fail "minus1: serial number $(row 4)"
keys F10 Up Enter
[ "$(exit_status 5)" = 0 ] || fail "minus1: exit status"
echo "slow and noisy radio drill: ok"
