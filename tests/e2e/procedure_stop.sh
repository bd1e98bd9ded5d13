#!/usr/bin/env bash
# The whole radio's run from the main screen interrupted: PTT released in
# the middle of a transmit point pauses it (nothing more is sent until the
# radio is keyed again), and Esc in a later point stops it there: that
# point's value goes back, the record says where the run stopped, the
# certificate is written and marked incomplete, and the panel's channel and
# bandwidth are those before the run.
source "$(dirname "$0")/procedure.bash"

# at_point N: answers PTT; whether the message line is at point N.
at_point() {
  answer_ptt
  msg_line | grep -q "^Point $1 of $PROCEDURE_POINTS: "
}

measuring_point() { msg_line | grep -qE "^Point $1 of $PROCEDURE_POINTS: .*: (step [0-9]+ at|reading at|measuring at) "; }

procedure_setup 3
panel_before=$(row 17)
keys F6
poll_until 60 at_point 5 || fail "no point 5: $(msg_line)"
[[ $(msg_line) == "Point 5 of 44: TX Deviation, DTMF Deviation, High, Wide"* ]] || fail "point 5: $(msg_line)"

# PTT released while the point reads: the run waits for the carrier.
poll_until 20 measuring_point 5 || fail "point 5 does not measure: $(msg_line)"
ptt_release
poll_until 10 on_screen "carrier lost. Press and hold PTT" || fail "the release was not seen: $(msg_line)"
log_mark
sleep 2
[ "$(frames_since | wc -l)" = 0 ] || fail "frames went while PTT was released: $(frames_since)"
[[ $(msg_line) == "Point 5 of 44: "*"carrier lost. Press and hold PTT"* ]] || fail "paused: $(msg_line)"
ptt_key
poll_until 60 at_point 6 || fail "the run did not go on after PTT: $(msg_line)"

# Esc in point 12: the run stops there (or, when point 12 ended just as Esc
# was typed, before point 13).
poll_until 90 at_point 12 || fail "no point 12: $(msg_line)"
poll_until 20 measuring_point 12 || fail "point 12 does not measure: $(msg_line)"
keys Escape
poll_until 30 procedure_done || fail "Esc did not end the run: $(msg_line)"
procedure_end
at=$(msg_line | sed -n 's/^Aligned: [0-9]* of 44 points pass, stopped at point \([0-9]*\) of 44$/\1/p')
[ "$at" = 12 ] || [ "$at" = 13 ] || fail "after Esc: $END_BOX"
[ "$(row 17)" = "$panel_before" ] || fail "the panel's channel after the run: $(row 17)"
row_has 19 "Bandwidth: Wide" || fail "the panel's bandwidth after the run: $(row 19)"

log=$E2E_DIR/work/records/QM440001.log
grep -q "  procedure  stopped at point $at of 44: TX Deviation, " "$log" ||
  fail "the record's stop line: $(grep procedure "$log")"
points=$(grep -c "  point      " "$log")
if line=$(grep "  point      $at of 44" "$log"); then
  # Stopped in the point: it is recorded as stopped, its value back where it was.
  [[ $line == *'"result":"stopped"'* ]] || fail "point $at's line: $line"
  before=$(sed -n 's/.*"value_before":\([0-9]*\).*/\1/p' <<<"$line")
  after=$(sed -n 's/.*"value_after":\([0-9]*\).*/\1/p' <<<"$line")
  [ -n "$before" ] && [ "$before" = "$after" ] || fail "point $at not back at its value: $line"
  grep -q "^  $at TX Deviation, .*: stopped$" <<<"$END_BOX" || fail "the box: $END_BOX"
  [ "$points" = "$at" ] || fail "$points point lines for a run stopped in point $at"
else
  [ "$points" = $((at - 1)) ] || fail "$points point lines for a run stopped before point $at"
fi
[ "$(msg_line | cut -d, -f1)" = "Aligned: $((at - 1)) of 44 points pass" ] || fail "after Esc: $(msg_line)"
json=$(certificate)
grep -q '"result": "incomplete"' "$json" || fail "the certificate is not incomplete: $(head -12 "$json")"
[ "$(grep -c '"screen":' "$json")" = "$points" ] || fail "the certificate's points: $(grep -c '"screen":' "$json")"
echo "PASS"
