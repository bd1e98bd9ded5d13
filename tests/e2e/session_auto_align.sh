#!/usr/bin/env bash
# Automatic alignment against the simulator's service monitor with PTT held:
# F5 on General "TX Power" starts from the value shown and ends within
# tolerance in at most 10 readings, F6 on General and on TX Deviation aligns
# every row with a target and lists them in a box, F7 then passes,
# Esc puts the value back, and a monitor that drops the connection is a notice.
source "$(dirname "$0")/lib.bash"

msg() { row 24; }
# The value a row of the open list shows: the number after its label.
value_of() { screen | sed -n "s/.*$1  *\([0-9][0-9]*\).*/\1/p" | head -1; }
# open_screen MENU-KEYS TEXT: open a screen and wait until its start-up
# frames are answered (keys typed while the radio is awaited are not seen).
open_screen() {
  log_mark
  # shellcheck disable=SC2086
  keys $1
  wait_for "$2"
  wait_acked 1
  sleep 1
}
# step_up LABEL: one Page Up, waited for.
step_up() {
  local v
  v=$(value_of "$1")
  keys PPage
  wait_for "$(printf '%-17s%-3d' "$1" $((v + 1)))" 15
  sleep 0.3
}

e2e_sim_monitor sim.log --announce-delay 300 --ptt held --unit-seed 7
e2e_start "-d$E2E_DIR/radio" "-i$MONITOR"
connect 5
row 6 | grep -q "Instrument  QM-4400 bench" || fail "panel: $(row 6)"
[ "$(cat "$E2E_DIR/work/TALVO.INS")" = "$MONITOR" ] || fail "TALVO.INS: $(cat "$E2E_DIR/work/TALVO.INS")"

# F5 on TX Power: it sends the value the row shows first, and its result
# stays on the message line.
open_screen "M-g Enter" "TX Power"
before=$(value_of "TX Power")
log_mark
keys F5
wait_for " steps, " 60
line=$(msg_line)
echo "$line" | grep -Eq "^ *TX Power, Wide [0-9.]+ W at [0-9]+ \(target 40.0 \+/- 1.0\), [0-9]+ steps, [0-9]+ readings?$" || fail "F5: $line"
watts=$(echo "$line" | sed -n 's/^ *TX Power, Wide \([0-9.]*\) W.*/\1/p')
steps=$(echo "$line" | sed -n 's/.*, \([0-9]*\) steps.*/\1/p')
readings=$(echo "$line" | sed -n 's/.*, \([0-9]*\) reading.*/\1/p')
awk -v w="$watts" 'BEGIN { exit !(w >= 39.0 && w <= 41.0) }' || fail "F5 ended at $watts W"
[ "$steps" -le 10 ] || fail "F5 took $steps steps"
[ "$readings" -le 10 ] || fail "F5 took $readings readings"
first=$(frames_since | grep -m1 "^C4 00 03 01 ")
[ "$first" = "$(frame C4 00 03 01 "$(hex "$before")")" ] || fail "F5's first power frame is not the row's $before: $first"
after=$(value_of "TX Power")
echo "$line" | grep -q " at $after " || fail "the row shows $after: $line"
echo "F5: $before -> $after, $watts W, $steps steps, $readings readings"

# Esc in a run puts the value back: a run from far off, stopped once it has
# read the row at its own value.
keys Enter
raw 060
keys Enter
wait_for "TX Power         60 " 15
sleep 1.5
log_mark
keys F5
wait_for "TX Power, Wide: reading at 60: " 30
keys Escape
wait_for "TX Power, Wide: stopped, back at 60" 30
[ "$(value_of "TX Power")" = 60 ] || fail "after Esc the row shows $(value_of "TX Power")"
frames_since | tail -1 | grep -q "^C4 00 03 01 3C" || fail "the last frame is not 60 again: $(frames_since | tail -1)"

# F6: every General row with a target, then F7 passes them all.  The
# technician keys the radio for the transmitter's rows and releases it for
# the squelch rows when asked (the simulator's PTT signals).  The results
# stay in a box until a key; the message line keeps the count.
HEADER="Row             Value      Reading   Target              Steps  Result"
keys F6
wait_for "SQ Wide, Wide: release PTT" 180
kill -USR2 "$SIM_PID"
wait_for "Press any key" 180
[ "$(box_lines | head -3)" = "General Alignment, Wide: 4 of 4 rows aligned

$HEADER" ] || fail "General F6's box: $(box_lines)"
expect_box_row "TX Power" "[0-9]+( -> [0-9]+)? +[0-9.]+ W +40\.0 \+/- 1\.0 W +[0-9]+  pass"
expect_box_row "Max. Deviation" "[0-9]+( -> [0-9]+)? +[0-9.]+ kHz +5\.00 \+/- 0\.10 kHz +[0-9]+  pass"
expect_box_row "SQ Wide" "[0-9]+( -> [0-9]+)? +open +open +[0-9]+  pass"
expect_box_row "SQ Narrow" "[0-9]+( -> [0-9]+)? +open +open +[0-9]+  pass"
[ "$(box_lines | tail -2)" = "
   Press any key" ] || fail "General F6's box ends: $(box_lines | tail -2)"
[ "$(box_lines | wc -l)" = 9 ] || fail "General F6's box has other lines: $(box_lines)"
keys Space
wait_gone "Press any key"
[ "$(msg_line)" = "General Alignment, Wide: 4 of 4 rows aligned" ] || fail "General F6: $(msg)"
keys F7
wait_for "TX Power, Wide: Press and hold PTT" 30
kill -USR1 "$SIM_PID"
wait_for "SQ Wide, Wide: release PTT" 60
kill -USR2 "$SIM_PID"
wait_for "Press any key" 60
box_lines | head -1 | grep -qx "General Alignment, Wide: 4 of 4 rows pass" || fail "General F7's box: $(box_lines)"
expect_box_row "TX Power" "[0-9]+ +[0-9.]+ W +40\.0 \+/- 1\.0 W +0  pass"
expect_box_row "SQ Narrow" "[0-9]+ +open +open +[0-9]+  pass"
keys Space
wait_gone "Press any key"
[ "$(msg_line)" = "General Alignment, Wide: 4 of 4 rows pass" ] || fail "General F7: $(msg)"
kill -USR1 "$SIM_PID"
keys Escape
wait_gone "SQ Narrow"

# TX Deviation: F6 then F7.
open_screen "M-a Down Enter" "DTMF Deviation"
keys F6
wait_for "Press any key" 240
log=$(ls "$E2E_DIR"/work/records/*.log)
# Every row with a target is aligned but FSK, which transmits nothing while
# its rate is Off: its row says so and nothing of it is stepped.
box_lines | head -1 | grep -qx "TX Deviation, Wide: 5 of 6 rows aligned" || fail "TX Deviation F6's box: $(box_lines)"
for r in "Max. Deviation" "CTCSS Deviation" "DCS Deviation" "DTMF Deviation" "5TOne Deviation"; do
  line=$(grep "  auto       TX Deviation, $r, " "$log" | tail -1)
  [ -n "$line" ] || fail "no auto line for $r"
  [[ $line =~ ", target "[0-9.]+" +/- "[0-9.]+" kHz, "[0-9]+" steps, "[0-9]+" readings"?(", by "[^,]+)?$ ]] || fail "TX Deviation $r: $line"
  expect_box_row "$r" "[0-9]+( -> [0-9]+)? +[0-9.]+ kHz +[0-9.]+ \+/- [0-9.]+ kHz +[0-9]+  pass"
done
expect_box_row "FSK Deviation" "[0-9]+ +4\.20 \+/- 0\.45 kHz +skipped"
box_lines | grep -A1 "^FSK Deviation " | tail -1 | grep -qx "  choose the FSK rate first (RETURN): Off sends no FSK" ||
  fail "no reason under FSK: $(box_lines)"
expect_box_row "MIC Sens. High" "[0-9]+ +no target"
expect_box_row "MIC Sens. Low" "[0-9]+ +no target"
grep "  auto       TX Deviation, FSK Deviation, " "$log" | grep -vq ", skipped: choose the FSK rate first (RETURN): Off sends no FSK$" &&
  fail "an FSK run with its rate Off: $(grep "TX Deviation, FSK Deviation, " "$log")"
grep -q "  auto       TX Deviation, FSK Deviation, " "$log" || fail "no record of the FSK row skipped"
grep -q "  taken      TX Deviation, FSK Deviation, " "$log" && fail "FSK stepped with its rate Off"
keys Space
wait_gone "Press any key"
[ "$(msg_line)" = "$(printf '%.80s' "TX Deviation, Wide: 5 of 6 rows aligned; FSK Deviation: choose the FSK rate first (RETURN): Off sends no FSK")" ] ||
  fail "F6's result on TX Deviation: $(msg_line)"
keys F7
wait_for "Press any key" 120
box_lines | head -1 | grep -qx "TX Deviation, Wide: 5 of 6 rows pass" || fail "TX Deviation F7's box: $(box_lines)"
for r in "Max. Deviation" "CTCSS Deviation" "DCS Deviation" "DTMF Deviation" "5TOne Deviation"; do
  grep "  verify     TX Deviation, $r, " "$log" | tail -1 | grep -q ", pass$" || fail "TX Deviation $r does not pass: $(grep "verify     TX Deviation, $r" "$log")"
  expect_box_row "$r" "[0-9]+ +[0-9.]+ kHz +[0-9.]+ \\+/- [0-9.]+ kHz +0  pass"
done
keys Space
wait_gone "Press any key"
keys Escape
wait_gone "DTMF Deviation"

# The record holds an auto line for each row aligned.
grep -q "  auto       General Alignment, TX Power, Mid, " "$log" || fail "no auto line: $(cat "$log")"
grep -q "  verify     General Alignment, TX Power, Mid, .*, pass$" "$log" || fail "no verify line"
keys M-f x
wait_for "Quit and Save data to Radio?"
keys Enter
[ "$(exit_status 30)" = 0 ] || fail "exit status"

# A monitor that drops the connection in a run: a notice; the value goes back.
e2e_sim_stop
tmux kill-server 2>/dev/null || true
rm -f "$E2E_DIR/work/TALVO.INS"
e2e_sim_monitor sim2.log --announce-delay 300 --ptt held --monitor-fault drop-after=12
e2e_start "-d$E2E_DIR/radio" "-i$MONITOR"
connect 5
open_screen "M-g Enter" "TX Power"
before=$(value_of "TX Power")
keys F5
wait_for "Press any key" 60
screen | grep -q "back at $before" || fail "the notice does not say the value went back"
keys Space
wait_gone "Press any key"
[ "$(value_of "TX Power")" = "$before" ] || fail "after the drop the row shows $(value_of "TX Power")"
# Manual alignment goes on.
step_up "TX Power"
keys Escape
wait_gone "SQ Narrow"
keys M-f x
wait_for "Quit and Save data to Radio?"
keys Enter
[ "$(exit_status 30)" = 0 ] || fail "exit status after the drop"
echo "PASS"
