#!/usr/bin/env bash
# A service monitor that reads power in dBm (qm4400-sim --monitor-dialect
# dbm: a reliability field first, NAV without a carrier), with the shipped
# targets in W: F5 on General "TX Power" (UHF D) ends at 40 +/- 1 W as the
# unit really transmits, read apart from TALVO on a second connection in dBm
# and converted, and as the record gives it; a target the profile cannot give
# in its unit (a deviation the profile reads in dB) is refused at the start
# naming both units, and nothing goes to the radio or to the monitor.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/instruments.bash"

msg() { row 24; }

# The workshop's profile for its dBm monitor, beside TALVO.CFG: looked in
# before the shipped one, which reads the same *IDN? in W.
mkdir -p "$E2E_DIR/work/instruments"
cat >"$E2E_DIR/work/instruments/monitor-dbm.ins" <<'EOF'
[instrument]
name       = Monitor in dBm
match      = QM4400-SIM
init       = *RST;*CLS
error      = SYST:ERR?
timeout_ms = 2000

# reliability, power: "0,46.02", or NAV without a carrier
[power]
setup        = RFAN:FREQ {freq_hz};SOUR:RF:STAT OFF;SOUR:AF:STAT OFF
query        = MEAS:TX:POW?
status_field = 1
status_ok    = ^0$
field        = 2
invalid      = NAV
unit         = dBm
settle_ms    = 300

[carrier]
setup = RFAN:FREQ {freq_hz}
query = MEAS:TX:CARR?

# A slip in the profile: the deviation given as dB.
[deviation]
setup = RFAN:FREQ {freq_hz};SOUR:AF:FREQ {tone_hz};SOUR:AF:LEV {level_v};SOUR:AF:STAT {af_on}
query = MEAS:TX:FM:DEV?
unit  = dB
EOF

e2e_sim_monitor sim.log --announce-delay 300 --ptt held --unit-seed 11 --monitor-dialect dbm
monitor_open

e2e_start "-d$E2E_DIR/radio" "-i$MONITOR"
connect 5
row 5 | grep -q "UHF_D.DEF" || fail "not the UHF D band: $(row 5)"
wait_for "Instrument  Monitor in dBm" 10

log_mark
keys M-g Enter
wait_for "TX Power"
wait_acked 1
before=$(value_of "TX Power")
keys F5
wait_for " readings" 60
line=$(msg)
echo "F5: $line"
echo "$line" | grep -Eq "^ *TX Power, Wide [0-9.]+ W at [0-9]+ \(target 40\.0 \+/- 1\.0\), [0-9]+ steps?, [0-9]+ readings" ||
  fail "F5: $line"
after=$(value_of "TX Power")
echo "$line" | grep -q " W at $after " || fail "the row shows $after: $line"
[ "$after" != "$before" ] || fail "F5 left TX Power at $before"
shown=$(echo "$line" | sed -n 's/^ *TX Power, Wide \([0-9.]*\) W.*/\1/p')
within "$shown" 39.0 41.0 || fail "F5 says $shown W"

# What the unit transmits, read apart from TALVO: dBm converted to W.
dbm=$(fresh "MEAS:TX:POW?")
[[ $dbm =~ ^0,([0-9]+\.[0-9]+)$ ]] || fail "the monitor's power: $dbm"
watts=$(awk -v d="${BASH_REMATCH[1]}" 'BEGIN { printf "%.2f", 10 ^ (d / 10) / 1000 }')
echo "the unit at $after: ${BASH_REMATCH[1]} dBm = $watts W"
within "$watts" 39.0 41.0 || fail "the unit transmits $watts W ($dbm) at $after"

# The record's auto line: the reading in W, by the dBm monitor.
log=$(ls "$E2E_DIR"/work/records/*.log)
auto=$(grep "  auto       General Alignment, TX Power, " "$log" | tail -1)
echo "record: $auto"
[[ $auto =~ \ \ auto\ +General\ Alignment,\ TX\ Power,\ Mid,\ +$before\ -\>\ +$after,\ ([0-9.]+)\ W,\ target\ 40\.0\ \+/-\ 1\.0\ W,\ [0-9]+\ steps?,\ [0-9]+\ readings,\ by\ Monitor\ in\ dBm$ ]] ||
  fail "auto line: $auto"
within "${BASH_REMATCH[1]}" 39.0 41.0 || fail "the record gives ${BASH_REMATCH[1]} W"

# Max. Deviation, in kHz, from a profile that reads deviation in dB: refused
# at once, naming both units; no frame to the radio, no setting to the monitor.
[ "$(scpi "SOUR:AF:STAT?")" = 0 ] || fail "the audio generator is on before the run"
keys Down
wait_for "Inject 1KHz 50mV, press PTT & adjust 5KHz dev."
log_mark
keys F5
wait_for "Max. Deviation, Wide: deviation in dB cannot give" 10
line=$(msg)
echo "refused: $line"
refusal="Max. Deviation, Wide: deviation in dB cannot give the target's kHz (Monitor in dBm)"
# Both units on the message line: they come before the profile's name.
[[ $line == "Max. Deviation, Wide: deviation in dB cannot give the target's kHz"* ]] ||
  fail "the refusal on the message line: $line"
poll_until 5 grep -qF -- "refused: $refusal" "$log" || fail "the record has no refusal: $(tail -2 "$log")"
grep -F -- "refused: $refusal" "$log" | grep -q "  auto       General Alignment, Max. Deviation, Mid, Wide,  *\([0-9]*\) ->  *\1, target 5.00 +/- 0.10 kHz, 0 steps, 0 readings, refused" ||
  fail "the refused run's record: $(grep -F "refused" "$log")"
# The run is refused before its first frame would go, and the radio logs a
# frame as it comes: by the message and the record, any would be there.
[ -z "$(frames_since)" ] || fail "frames sent for a refused run: $(frames_since | tr '\n' '|')"
[ "$(scpi "SOUR:AF:STAT?")" = 0 ] || fail "the refused run switched the audio generator on"

keys Escape
wait_gone "SQ Narrow"
keys M-f x
wait_for "Quit and Save data to Radio?"
keys Enter
[ "$(exit_status 30)" = 0 ] || fail "exit status"
exec 3>&-
echo "PASS"
