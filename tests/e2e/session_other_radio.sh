#!/usr/bin/env bash
# The radio on the line is the radio of the session.  The lead is pulled in
# the middle of a step on the TX Power screen and plugged into another radio
# (serial number QM440002); "try again" on the port notice greets it: the
# notice names both radios, nothing but the greeting reaches the new radio,
# TALVO starts its cycle again, and each radio's record holds its own lines.
source "$(dirname "$0")/lib.bash"

REC1="$E2E_DIR/work/records/QM440001.log"
REC2="$E2E_DIR/work/records/QM440002.log"

e2e_sim_log first.log --announce-delay 300
e2e_start "-d$E2E_DIR/radio"
connect 0
# The start line names the device by its real path: this simulator's pty.
DEV1=$(realpath "$E2E_DIR/radio")
# Acknowledgements 3 s late leave time to pull the lead in the middle of a
# step.  Before that the radio on the line opened anew, the same one, is
# greeted again and then gets the screen's channel switch.
lead_pulled_in_a_step
frames_all | head -3 | tr '\n' '|' | grep -qx "21 00 02 2A 4D|B5 00 02 81 38|B4 00 03 02 01 BA|" ||
  fail "the radio on the line opened anew was not greeted first: $(frames_all | tr '\n' '|')"
wait_for "Problem with COM port" 5

# Another radio on the lead; "try again".
e2e_sim_log second.log --serial QM440002 --announce-delay 300
keys Space
wait_for "Another radio is on the line!" 10
wait_for "On the line now:  QM440002"
wait_for "Being aligned:    QM440001"
wait_for "Nothing more is sent. TALVO starts again:"
screen >"$E2E_DIR/notice.txt"
# The notice fits the screen inside its frame.
grep -q "│ Another radio is on the line!  *│" "$E2E_DIR/notice.txt" ||
  fail "the notice is not framed: $(cat "$E2E_DIR/notice.txt")"
[ "$(frames_all | tr '\n' '|')" = "21 00 02 2A 4D|B5 00 02 81 38|" ] ||
  fail "the second radio got more than its greeting: $(frames_all | tr '\n' '|')"
keys Enter
# The cycle starts again at the band box; still nothing for the second radio.
wait_for "Freq. Band" 10
sleep 0.5
[ "$(frames_all | tr '\n' '|')" = "21 00 02 2A 4D|B5 00 02 81 38|" ] ||
  fail "the second radio got frames after the notice: $(frames_all | tr '\n' '|')"

# The technician switches the new radio on in alignment mode and connects it.
e2e_sim_stop
e2e_sim_log third.log --serial QM440002 --announce-delay 300
connect 0
DEV2=$(realpath "$E2E_DIR/radio")
row 4 | grep -q "Serial No   QM440002" || fail "serial number: $(row 4)"
keys F10 Up Enter
[ "$(exit_status 10)" = 0 ] || fail "exit status"

expect_record "$REC1" \
  "start      QM440001, band Low VHF A, file LVHF_A.DEF, device $DEV1" \
  "not taken  TX Power, High Power, Mid, 176 -> 177" \
  "end        another radio on the line, QM440002"
expect_record "$REC2" \
  "start      QM440002, band Low VHF A, file LVHF_A.DEF, device $DEV2" \
  "end        quit, nothing to store"
echo "other radio session: ok"
