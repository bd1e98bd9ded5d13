#!/usr/bin/env bash
# The bench's service monitor over TCP follows TALVO: with PTT held, every
# Page Up on General Alignment / TX Power raises the power the monitor reads
# once the unit has settled (a reading taken sooner is the old one, marked
# stale on the error queue); the monitor answers *IDN? and refuses a host off
# the loopback; and the simulator stays idle while a client is connected.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/instruments.bash"

SETTLE=250

# sim_with_monitor [options]: the simulated radio with its monitor on a free
# port of the loopback (a few tried from a random base), $PORT.
PORT=""
sim_with_monitor() {
  local i j
  SIM_LOG="$E2E_DIR/sim.log"
  for i in $(seq 10); do
    PORT=$((20000 + (RANDOM * 7 + i) % 40000))
    SIM_T0=$(e2e_now_ms)
    "$SIM" --link "$E2E_DIR/radio" --log "$SIM_LOG" --monitor "tcp:127.0.0.1:$PORT" "$@" \
      >"$E2E_DIR/sim.out" 2>"$E2E_DIR/sim.err" &
    SIM_PID=$!
    for j in $(seq 50); do
      [ -e "$E2E_DIR/radio" ] && [ -s "$SIM_LOG" ] && return 0
      kill -0 "$SIM_PID" 2>/dev/null || break
      sleep 0.1
    done
    wait "$SIM_PID" 2>/dev/null || true
    SIM_PID=""
    grep -q "in use" "$E2E_DIR/sim.err" || fail "the simulator did not start: $(cat "$E2E_DIR/sim.err")"
  done
  fail "no free port found"
}


# A host off the loopback is refused, by name.
if "$SIM" --monitor tcp:192.168.1.20:5025 >/dev/null 2>"$E2E_DIR/refused.err"; then
  fail "a monitor off the loopback was taken"
fi
grep -q "loopback only" "$E2E_DIR/refused.err" || fail "no clear message: $(cat "$E2E_DIR/refused.err")"

sim_with_monitor --ptt held --settle "$SETTLE" --announce-delay 300 --band LVHF_A
grep -qx "tcp:127.0.0.1:$PORT" "$E2E_DIR/sim.out" || fail "the monitor's address is not printed: $(cat "$E2E_DIR/sim.out")"
exec 3<>"/dev/tcp/127.0.0.1/$PORT"
idn=$(scpi "*IDN?")
[[ $idn == *QM4400-SIM* ]] || fail "*IDN? gave: $idn"
[ "$(fresh "MEAS:TX:CARR?")" = 1 ] || fail "no carrier with PTT held"

e2e_start "-d$E2E_DIR/radio"
connect 0
general_tx_power 176 0
before=$(fresh "MEAS:TX:POW?")

# Each step: its six frames go out; a reading within the settling time of the
# last one is the old power and marked stale; after it the new one, higher.
for step in 1 2 3; do
  log_mark
  keys PPage
  wait_frames 6 15
  # The last frame's time on the simulator's clock (which starts after
  # SIM_T0, so that times taken here from SIM_T0 are never too early).
  last=$(tail -n +"$((LOG_MARK + 1))" "$SIM_LOG" |
    sed -n 's/^ *\([0-9]*\) ms  > .*/\1/p' | tail -1)
  r=$(scpi "MEAS:TX:POW?;SYST:ERR?")
  early=$(($(e2e_now_ms) - SIM_T0 - last))
  if ((early < SETTLE)); then
    [[ $r == *';-230,"Data corrupt or stale"' ]] || fail "step $step: a reading $early ms after the step: $r"
  fi
  printf '*CLS\n' >&3
  while :; do
    now=$(fresh "MEAS:TX:POW?")
    awk -v a="$now" -v b="$before" 'BEGIN { exit !(a > b) }' && break
    (($(e2e_now_ms) - SIM_T0 < last + SETTLE + 700)) || fail "step $step: the power stayed at $now W (before: $before W)"
    sleep 0.05
  done
  echo "step $step: $before W -> $now W by $(($(e2e_now_ms) - SIM_T0 - last)) ms after its last frame;" \
    "at $early ms: $r"
  wait_for "TX Power         $((176 + step))" 10
  wait_acked 6
  before=$now
done

# Idle with a client connected: the simulator waits in the kernel.
use=$(cpu_use "$SIM_PID" 10)
echo "qm4400-sim idle CPU with a monitor client connected: $((use / 100)).$(printf '%02d' $((use % 100)))% of a core"
((use < 50)) || fail "the simulator used $use/10000 of a core while idle"
exec 3>&-
