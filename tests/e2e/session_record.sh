#!/usr/bin/env bash
# The alignment record of a radio: a session that steps TX Power twice and
# Max. Deviation once on the General Alignment screen, saves and quits storing
# the values in the radio; Help/Changes shows the same changes; talvo -r prints
# the record; a second session appends to the same file; a session whose radio
# stops answering records the value not taken and the quit without the
# radio's confirmation.
source "$(dirname "$0")/lib.bash"

REC="$E2E_DIR/work/records/QM440001.log"
NO_ANSWER="No answer from radio ...   Press <ESC> to abandon"

# The start line names the device by its real path: the simulator's pty.
start_line() { echo "start      QM440001, band Low VHF A, file LVHF_A.DEF, device $(realpath "$E2E_DIR/radio")"; }

e2e_sim_log sim.log --announce-delay 300
START=$(start_line)
e2e_start "-d$E2E_DIR/radio"
connect 0
# The session's start is in the record as soon as the radio is greeted.
[ -f "$REC" ] || fail "no record after the greeting"
expect_record "$REC" "$START"

# General Alignment: TX Power 176 up two steps, then Max. Deviation 90 up one.
general_tx_power 176 2
keys Down
log_mark
keys PPage
wait_for "Max. Deviation   91" 15
wait_acked 9
keys Escape
wait_gone "General Alignment"

TX="taken      General Alignment, TX Power"
MD="taken      General Alignment, Max. Deviation"
CHANGES=("$TX, High, 176 -> 178" "$TX, Low, 176 -> 178" "$TX, Mid, 176 -> 178"
  "$MD, High, Wide,  90 ->  91" "$MD, High, Narrow,  45 ->  69"
  "$MD, Low, Wide,  90 ->  91" "$MD, Low, Narrow,  45 ->  69"
  "$MD, Mid, Wide,  90 ->  91" "$MD, Mid, Narrow,  45 ->  69")
expect_record "$REC" "$START" "${CHANGES[@]}"

# Help/Changes: the same changes, the latest highlighted.
keys M-h c
wait_for "Changes"
wait_for "General Alignment TX Power        High        176 -> 178  taken"
screen | grep -qF "General Alignment Max. Deviation  Mid  Narrow  45 ->  69  taken" || fail "Changes: Max. Deviation"
[ "$(screen | grep -c "General Alignment")" = 9 ] || fail "Changes: not nine rows"
keys Escape
wait_gone "General Alignment TX Power"

save_as bench1
wait_for "Saved OK"
wait_gone "Saved OK" 5

log_mark
keys M-f Up Enter
wait_for "Quit and Save data to Radio?"
keys Enter
[ "$(exit_status 20)" = 0 ] || fail "EXit did not end with status 0"
radio_log_has "D4 00 01 D5" || fail "no end command"
expect_record "$REC" "$START" "${CHANGES[@]}" "saved      $E2E_DIR/work/bench1.adj" "end        stored in radio"

# talvo -r prints the record as it stands, without a terminal; an unknown
# radio is said on standard error with status 1.
(cd "$E2E_DIR/work" && "$TALVO" -rQM440001 </dev/null >"$E2E_DIR/printed" 2>"$E2E_DIR/printed.err") ||
  fail "talvo -r ended with $?"
cmp -s "$E2E_DIR/printed" "$REC" || fail "talvo -r printed: $(head -3 "$E2E_DIR/printed")"
[ ! -s "$E2E_DIR/printed.err" ] || fail "talvo -r said: $(cat "$E2E_DIR/printed.err")"
rc=0
(cd "$E2E_DIR/work" && "$TALVO" /rQM449999 </dev/null >"$E2E_DIR/printed" 2>"$E2E_DIR/printed.err") || rc=$?
[ "$rc" = 1 ] || fail "talvo /r of an unknown radio ended with $rc"
grep -q "no record of radio QM449999" "$E2E_DIR/printed.err" || fail "unknown radio: $(cat "$E2E_DIR/printed.err")"
[ ! -s "$E2E_DIR/printed" ] || fail "an unknown radio printed something"

# A second session appends to the same file: nothing changed, so EXit ends at once.
cp "$REC" "$E2E_DIR/first-session.log"
e2e_restart "-d$E2E_DIR/radio"
connect 0
keys M-f Up Enter
[ "$(exit_status 20)" = 0 ] || fail "the second session did not end with status 0"
cmp -s <(head -c "$(stat -c %s "$E2E_DIR/first-session.log")" "$REC") "$E2E_DIR/first-session.log" ||
  fail "the second session changed the first one's lines"
expect_record "$REC" "$START" "${CHANGES[@]}" "saved      $E2E_DIR/work/bench1.adj" "end        stored in radio" \
  "$START" "end        quit, nothing to store"

# A radio that stops answering after the greeting, the screen's channel
# switch and one step (its eleventh frame): the step it does not take, shown
# and recorded as not taken, then the quit that it does not confirm, left
# with Q.
cp "$REC" "$E2E_DIR/two-sessions.log"
e2e_sim_stop
e2e_sim_log mute.log --announce-delay 300 --fault mute-after=11
START=$(start_line)
e2e_restart "-d$E2E_DIR/radio"
connect 0
general_tx_power 176 1
keys PPage
wait_for "$NO_ANSWER" 10
keys Escape
wait_gone "$NO_ANSWER" 10
sleep 0.5
row 6 | grep -q "TX Power         177" || fail "the step not taken is shown: $(row 6)"
keys Escape
wait_gone "General Alignment"
keys M-f Up Enter
wait_for "Quit and Save data to Radio?"
keys Enter
wait_for "$NO_ANSWER" 10
keys Escape
wait_for "Q: quit anyway" 10
keys q
[ "$(exit_status 20)" = 3 ] || fail "quitting without the radio's confirmation did not end with status 3"
NT="not taken  General Alignment, TX Power"
tail -n +"$(($(wc -l <"$E2E_DIR/two-sessions.log") + 1))" "$REC" >"$E2E_DIR/third-session.log"
cmp -s <(head -n "$(wc -l <"$E2E_DIR/two-sessions.log")" "$REC") "$E2E_DIR/two-sessions.log" ||
  fail "the third session changed the earlier lines"
expect_record "$E2E_DIR/third-session.log" "$START" "$TX, High, 176 -> 177" "$TX, Low, 176 -> 177" \
  "$TX, Mid, 176 -> 177" "$NT, High, 177 -> 178" "$NT, Low, 177 -> 178" "$NT, Mid, 177 -> 178" \
  "end        quit without the radio's confirmation"
