#!/usr/bin/env bash
# TALVO ended from outside in the middle of a session: the radio's record
# ends with a line that says how, after the step that was taken.  SIGTERM;
# then the terminal closed under it (its tmux session killed: SIGHUP).
source "$(dirname "$0")/lib.bash"

REC="$E2E_DIR/work/records/QM440001.log"

# session_with_a_step: connect, one TX Power step taken on the General screen.
session_with_a_step() {
  connect 0
  general_tx_power 176 1
}

# last_lines N: the last N lines of the record without their time stamps.
last_lines() { tail -n "$1" "$REC" | cut -c22-; }

e2e_sim_log sim.log --announce-delay 300
e2e_start "-d$E2E_DIR/radio"
session_with_a_step
pid=$(talvo_pid)
kill -TERM "$pid"
wait_pid_gone "$pid"
[ "$(last_lines 2)" = "taken      General Alignment, TX Power, Mid, 176 -> 177
end        ended by signal SIGTERM" ] || fail "after SIGTERM the record ends with: $(last_lines 2)"
tail -1 "$REC" | grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  end' || fail "no time on the end line"

# A fresh radio: the first one is still in alignment mode.
e2e_sim_stop
e2e_sim_log sim2.log --announce-delay 300
e2e_restart "-d$E2E_DIR/radio"
session_with_a_step
pid=$(talvo_pid)
tmux kill-server
wait_pid_gone "$pid"
last=$(last_lines 1)
case $last in
  "end        ended by signal SIGHUP (terminal lost)" | "end        ended: the terminal was lost") ;;
  *) fail "after the terminal went the record ends with: $last" ;;
esac
[ "$(grep -c "  start  " "$REC")" = 2 ] || fail "not two sessions in the record"
