#!/usr/bin/env bash
# A bench of three boxes, each an instrument-double whose readings follow
# the simulated radio through qm4400-sim's monitor: a power meter (N1913A),
# a generator (N5181A) and an audio analyser without *IDN? (HP 8903B, named
# in its address), talvo started with three -i.  F6 aligns TX Power's High
# Power, and Receive's Tune and Squelch; F7 passes them; the record's auto
# and verify lines name the boxes each run used; the panel shows the first
# box and "+2"; the generator is switched off after every receiver's run.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/instruments.bash"
DOUBLE="$BUILD/bin/instrument-double"

# double NAME DIALECT: an instrument-double relaying to the simulator's
# monitor, its traffic in NAME.log; ADDR[NAME] is its address once it listens.
DOUBLE_PIDS=()
declare -A ADDR
double() {
  local name=$1 dialect=$2
  "$DOUBLE" --dialect "$dialect" --radio "$MONITOR" --log "$E2E_DIR/$name.log" \
    </dev/null >"$E2E_DIR/$name.out" 2>"$E2E_DIR/$name.err" &
  DOUBLE_PIDS+=("$!")
  poll_until 5 grep -q '^tcp:127\.0\.0\.1:[0-9]*$' "$E2E_DIR/$name.out" ||
    fail "the $dialect double did not start: $(cat "$E2E_DIR/$name.err")"
  ADDR[$name]=$(cat "$E2E_DIR/$name.out")
}
doubles_cleanup() {
  local pid
  for pid in "${DOUBLE_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  e2e_cleanup
}
trap doubles_cleanup EXIT

e2e_sim_monitor sim.log --announce-delay 300 --ptt held --unit-seed 5
double meter n1913a
double gen n5181a
double audio hp8903b
e2e_start "-d$E2E_DIR/radio" "-i${ADDR[meter]}" "-i${ADDR[gen]}" "-ihp8903b@${ADDR[audio]}"
connect 5
wait_for "Instrument  Keysight N1 +2" 20
row 6 | grep -q "Instrument  Keysight N1 +2 *$" || fail "panel: $(row 6)"
printf '%s\n' "${ADDR[meter]}" "${ADDR[gen]}" "hp8903b@${ADDR[audio]}" | cmp -s - "$E2E_DIR/work/TALVO.INS" ||
  fail "TALVO.INS: $(cat "$E2E_DIR/work/TALVO.INS")"
log=$E2E_DIR/work/records/QM440001.log

# The record names the boxes a run used: the meter alone for a transmitter's
# row; for a receiver's the meter (its carrier), the generator and the analyser.
BY="by Keysight N1913A"
BY3="by Keysight N1913A + Keysight N5181A + HP 8903B"

# box_row LABEL: the row of the result box that starts with LABEL.
box_row() { screen | grep -E "^ *│ $1 " | head -1; }
# result_box TITLE: waits for the box after F6 or F7, checks its title and
# keeps it in $BOX; a key closes it.
result_box() {
  wait_for "Press any key" 200
  BOX=$(screen)
  echo "$BOX" | grep -qF "│ $1 " || fail "the box does not say: $1"
  keys Space
  wait_gone "Press any key"
}
# record_line KIND ROW: the last auto or verify line of ROW in the record.
record_line() { grep -E "  $1 +$2, " "$log" | tail -1; }

# TX Power: F6 aligns High Power, the only row with a target, by the meter,
# to what the unit really gives; F7 passes it.
log_mark
keys M-a Enter
wait_for "High Power"
wait_acked 1
keys F6
result_box "TX Power, Wide: 1 of 1 rows aligned"
echo "$BOX" | grep -Eq "│ High Power +176 -> [0-9]+ +[0-9.]+ W +40\.0 \+/- 1\.0 W +[0-9]+ +pass" ||
  fail "High Power's result: $(echo "$BOX" | grep "High Power")"
high=$(value_of "High Power")
line=$(record_line auto "TX Power, High Power")
echo "$line"
[[ $line =~ High\ Power,\ Mid,\ 176\ -\>\ +$high,\ ([0-9.]+)\ W,\ target\ 40\.0\ \+/-\ 1\.0\ W,\ [0-9]+\ steps?,\ [0-9]+\ readings,\ "$BY"$ ]] ||
  fail "High Power's auto line: $line"
within "${BASH_REMATCH[1]}" 39 41 || fail "the meter read ${BASH_REMATCH[1]} W"
monitor_open
watts=$(fresh "MEAS:TX:POW?")
echo "the unit at $high: $watts W"
within "$watts" 39 41 || fail "the unit gives $watts W at $high"
keys F7
result_box "TX Power, Wide: 1 of 1 rows pass"
line=$(record_line verify "TX Power, High Power")
echo "$line"
[[ $line =~ High\ Power,\ Mid,\ +$high,\ [0-9.]+\ W,\ target\ 40\.0\ \+/-\ 1\.0\ W,\ "$BY",\ pass$ ]] ||
  fail "High Power's verify line: $line"
keys Escape
wait_gone "High Power"

# Receive.  The squelch is opened first, as on any bench: a muted receiver
# gives the analyser no audio to measure SINAD from (it answers error 96),
# and at the ends of the tuning range -110 dBm no longer opens the unit's
# own squelch.
log_mark
keys M-a Down Down Enter
wait_for "Tune"
wait_acked 1
keys Down Down Down
wait_for "Adjust Squelch threshold level"
log_mark
keys Enter
raw 000
keys Enter
wait_for "Squelch          0 " 15
wait_acked 1
keys F6
# The receiver's rows are measured with the transmitter off.
wait_for "release PTT" 60
kill -USR2 "$SIM_PID"
result_box "Receive, Wide: 2 of 2 rows aligned"
echo "$BOX" | grep -Eq "│ Tune +128 -> [0-9]+ +[0-9.]+ dB +max, min 12\.0 dB +[0-9]+ +pass" ||
  fail "Tune's result: $(box_row Tune)"
echo "$BOX" | grep -Eq "│ Squelch +0 -> [0-9]+ +open +open +[0-9]+ +pass" || fail "Squelch's result: $(box_row Squelch)"
tune=$(value_of "Tune")
squelch=$(value_of "Squelch")
line=$(record_line auto "Receive, Tune")
echo "$line"
[[ $line =~ Tune,\ Mid,\ 128\ -\>\ +$tune,\ ([0-9.]+)\ dB,\ target\ max,\ min\ 12\.0\ dB,\ [0-9]+\ steps,\ [0-9]+\ readings,\ "$BY3"$ ]] ||
  fail "Tune's auto line: $line"
within "${BASH_REMATCH[1]}" 12 99 || fail "Tune ends at ${BASH_REMATCH[1]} dB"
line=$(record_line auto "Receive, Squelch")
echo "$line"
[[ $line =~ Squelch,\ Wide,\ +0\ -\>\ +$squelch,\ open,\ target\ open,\ [0-9]+\ steps,\ [0-9]+\ readings,\ "$BY3"$ ]] ||
  fail "Squelch's auto line: $line"
keys F7
result_box "Receive, Wide: 2 of 2 rows pass"
line=$(record_line verify "Receive, Tune")
echo "$line"
[[ $line =~ Tune,\ Mid,\ +$tune,\ [0-9.]+\ dB\ \([0-9]+:\ [0-9.]+\ dB,\ [0-9]+:\ [0-9.]+\ dB\),\ target\ max,\ min\ 12\.0\ dB,\ "$BY3",\ pass$ ]] ||
  fail "Tune's verify line: $line"
line=$(record_line verify "Receive, Squelch")
echo "$line"
[[ $line =~ Squelch,\ Wide,\ +$squelch,\ open\ \([0-9]+:\ open,\ [0-9]+:\ closed\),\ target\ open,\ "$BY3",\ pass$ ]] ||
  fail "Squelch's verify line: $line"
keys Escape
wait_gone "Line Out"
keys M-f x
wait_for "Quit and Save data to Radio?"
keys Enter
[ "$(exit_status 30)" = 0 ] || fail "exit status"
exec 3>&-

# The analyser, named in its address, was never asked who it is.
grep -F 'IDN' "$E2E_DIR/audio.log" && fail "the analyser was asked *IDN?"
# The generator gave -110 dBm for Tune and -119 dBm for the squelch, and was
# switched off after each of the four receiver's runs.
settings=$(grep '^> ' "$E2E_DIR/gen.log" | grep -v '^> \*OPC?$')
[ "$(echo "$settings" | grep -c '^> POW -110 DBM$')" = 2 ] || fail "the generator's -110 dBm: $settings"
[ "$(echo "$settings" | grep -c '^> POW -119 DBM$')" = 2 ] || fail "the generator's -119 dBm: $settings"
[ "$(echo "$settings" | grep -c '^> OUTP ON$')" = 4 ] || fail "the generator's output on: $settings"
[ "$(echo "$settings" | grep -c '^> OUTP OFF$')" = 4 ] || fail "the generator's output off: $settings"
[ "$(echo "$settings" | tail -1)" = "> OUTP OFF" ] || fail "the generator was left on: $(echo "$settings" | tail -3)"
echo "PASS"
