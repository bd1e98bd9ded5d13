#!/usr/bin/env bash
# The -t trace is complete at every moment: with a radio that never
# acknowledges, the unanswered frame is the trace's last line while TALVO
# still waits for the acknowledgement, and it stays so when TALVO is ended
# with SIGTERM there.
source "$(dirname "$0")/lib.bash"

TRACE="$E2E_DIR/trace.txt"
# The bytes of the trace's last line, without its time and direction.
last_traced() { tail -n 1 "$TRACE" | sed -n 's/^ *[0-9]* TX //p'; }

e2e_sim_log sim.log --announce-delay 300 --fault noack
e2e_start "-d$E2E_DIR/radio" "-t$TRACE"
wait_for "Freq. Band"
log_mark
keys Enter
# The greeting and the serial number are answered; the tone-off command is not.
wait_frames 3
unanswered=$(frames_since | tail -n 1)
[ "$unanswered" = "B4 00 04 82 04 FF 3D" ] || fail "the third frame is $unanswered"
last_traced_is() { [ "$(last_traced)" = "$1" ]; }
poll_until 1 last_traced_is "$unanswered" || fail "the unanswered frame is not in the trace while TALVO waits:
$(cat "$TRACE")"
grep -q "RX 06 17" "$TRACE" && fail "the trace shows an acknowledgement the radio never sent"

pid=$(talvo_pid)
[ -n "$pid" ] || fail "no talvo process"
kill -TERM "$pid"
status=$(exit_status 5)
[ "$status" = 143 ] || fail "exit status $status after SIGTERM"
tty_restored || fail "the terminal was not restored"
[ "$(last_traced)" = "$unanswered" ] || fail "after SIGTERM the trace ends with:
$(tail -n 3 "$TRACE")"
[ -z "$(tail -c 1 "$TRACE")" ] || fail "the trace's last line is cut short"
# Every frame the radio logged is in the trace, in order.
got=$(sed -n 's/^ *[0-9]* TX //p' "$TRACE")
[ "$got" = "$(frames_all)" ] || fail "frames traced:
$got
frames the radio logged:
$(frames_all)"
echo "trace: ok"
