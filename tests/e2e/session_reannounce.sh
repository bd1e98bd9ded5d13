#!/usr/bin/env bash
# A Configure colour change starts TALVO's cycle again while the radio is in
# alignment mode.  At the connection prompt the simulator, after a few silent
# seconds, takes it as the technician switching the radio off and on: it
# announces itself and TALVO is back on the main screen, the simulator never
# restarted by hand.  With --reannounce off the greeted radio stays silent.
source "$(dirname "$0")/lib.bash"

colour_change_to_prompt() {
  keys F10 Down Down Enter
  wait_for "VDU Type  $1"
  keys Enter
  wait_for "VDU Type  $2"
  keys Escape
  wait_for "Freq. Band" 10
  log_mark
  keys Enter
  wait_for "Hold [MON] button while Power on" 10
}

e2e_sim_log sim.log --announce-delay 300
first_sim=$SIM_PID
e2e_start "-d$E2E_DIR/radio"
connect 0
colour_change_to_prompt Mono Color
wait_for "QM-4400 Alignment Software -- v 1.30" 10
wait_for "<Space> for change Test Parameters" 10
[ "$SIM_PID" = "$first_sim" ] && kill -0 "$first_sim" || fail "the simulator was not the same one"
wait_log "switched off and on"
frames_since | head -2 | tr '\n' '|' | grep -q "^21 00 02 2A 4D|B5 00 02 81 38|$" ||
  fail "no new greeting after the restart: $(frames_since | tr '\n' '|')"
row 4 | grep -q "QM440001" || fail "serial number: $(row 4)"
keys F10 Up Enter
[ "$(exit_status 10)" = 0 ] || fail "exit status"
e2e_sim_stop

# Off: once greeted, the radio says nothing more; the prompt waits until Esc.
e2e_sim_log off.log --announce-delay 300 --reannounce off
e2e_restart "-d$E2E_DIR/radio"
connect 0
colour_change_to_prompt Color Mono
sleep 5
screen | grep -q "Hold \[MON\] button while Power on" || fail "the connection prompt went without an announcement"
[ -z "$(frames_since)" ] || fail "frames after the restart: $(frames_since | tr '\n' '|')"
grep -q "switched off and on" "$SIM_LOG" && fail "switched off and on with --reannounce off"
keys Escape
wait_for "Do you want to Quit alignment?" 5
echo "reannounce session: ok"
