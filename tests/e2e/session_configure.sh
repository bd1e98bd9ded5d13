#!/usr/bin/env bash
# Files/Configure changes the COM port from COM1 to COM2: the working cycle
# starts again at the band box, TALVO.CFG keeps the new port, and the main
# screen shows it.  COM1 and COM2 (ttyS0, ttyS1 of a scratch device
# directory) both lead to the simulated radio.
source "$(dirname "$0")/lib.bash"

cfg="$E2E_DIR/work/TALVO.CFG"
com_port_links
e2e_sim_log sim.log --announce-delay 300
e2e_start
connect 0
row 6 | grep -q "COM Port    COM1" || fail "first start: $(row 6)"
[ "$(stat -c %s "$cfg")" = 64 ] || fail "TALVO.CFG is not 64 bytes"
cp "$cfg" "$E2E_DIR/before.cfg"

keys F10 Down Down Enter
wait_for "Configuration"
wait_for "COM Port  COM1"
keys Down
wait_for "Set COM port to COM1 to COM4"
keys Enter
wait_for "COM Port  COM2"
keys Escape
# The cycle starts over: the band box, with nothing of the main screen left.
wait_for "Freq. Band" 10
screen | grep -q "QM-4400 Alignment Software" && fail "the main screen is still drawn under the band box"

# Byte 62 holds the port (1 = COM2); nothing else of the file changed.
[ "$(stat -c %s "$cfg")" = 64 ] || fail "TALVO.CFG is $(stat -c %s "$cfg") bytes"
[ "$(od -An -tu1 -j62 -N2 "$cfg" | tr -s ' ')" = " 1 0" ] || fail "bytes 62-63: $(od -An -tu1 -j62 -N2 "$cfg")"
cmp -s <(head -c 62 "$cfg") <(head -c 62 "$E2E_DIR/before.cfg") || fail "bytes 0-61 of TALVO.CFG changed"

# The radio is switched on in alignment mode again and connects.
e2e_sim_stop
e2e_sim_log sim2.log --announce-delay 300
connect 0
row 6 | grep -q "COM Port    COM2" || fail "after Configure: $(row 6)"
frames_all | head -2 | tr '\n' '|' | grep -q "^21 00 02 2A 4D|B5 00 02 81 38|$" || fail "no new greeting: $(frames_all | tr '\n' '|')"
keys F10 Up Enter
[ "$(exit_status 5)" = 0 ] || fail "exit status"
tty_restored || fail "the terminal was not restored"

# The next start takes COM2 from the file.
e2e_sim_stop
e2e_sim_log sim3.log --announce-delay 300
e2e_restart
connect 0
row 6 | grep -q "COM Port    COM2" || fail "next start: $(row 6)"
keys F10 Up Enter
[ "$(exit_status 5)" = 0 ] || fail "exit status of the next start"
echo "configure session: ok"
