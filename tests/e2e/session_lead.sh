#!/usr/bin/env bash
# A USB lead: shown by its short name, offered in Files/Configure after COM4,
# remembered in TALVO.DEV and found again at the next start; COM1 chosen
# again forgets it.  The lead is a by-id link, in a scratch device directory,
# to the simulated radio's line; TALVO.CFG stays 64 bytes throughout.
source "$(dirname "$0")/lib.bash"

work="$E2E_DIR/work"
cfg="$work/TALVO.CFG"
dev_file="$work/TALVO.DEV"
export TALVO_DEV_DIR="$E2E_DIR/dev"
by_id="$TALVO_DEV_DIR/serial/by-id/usb-TALVO_Lead_42-if00-port0"
mkdir -p "$TALVO_DEV_DIR/serial/by-id"
cfg_is_64() { [ "$(stat -c %s "$cfg")" = 64 ] || fail "TALVO.CFG is $(stat -c %s "$cfg") bytes ($1)"; }
# configure_port: Files/Configure, onto the COM Port item.
configure_port() {
  keys F10 Down Down Enter
  wait_for "Configuration"
  keys Down
}

# -d: the panel shows the device's short name; while the radio is awaited the
# message line names its full path.  Configure shows it and does not step.
e2e_sim_log sim.log --announce-delay 1500
e2e_start "-d$E2E_DIR/radio"
wait_for "Freq. Band" 10
keys Enter
wait_for "Serial line: $E2E_DIR/radio" 5
wait_for "<Space> for change Test Parameters" 20
row 6 | grep -q "COM Port    radio  " || fail "with -d: $(row 6)"
cfg_is_64 "first start"
cp "$cfg" "$E2E_DIR/before.cfg"
configure_port
wait_for "Set by -d: $E2E_DIR/radio"
keys Enter
wait_for "COM Port  radio"
keys Escape
wait_gone "Configuration"
sleep 0.3
screen | grep -q "Freq. Band" && fail "the cycle started again though the device stayed the same"
[ -e "$dev_file" ] && fail "TALVO.DEV written under -d"
keys F10 Up Enter
[ "$(exit_status 5)" = 0 ] || fail "exit status with -d"

# COM1 leads to the radio too, for the start before a lead is chosen.
ln -s "$E2E_DIR/radio" "$TALVO_DEV_DIR/ttyS0"
ln -s "$E2E_DIR/radio" "$by_id"
e2e_sim_stop
e2e_sim_log sim2.log --announce-delay 300
e2e_restart
connect 0
row 6 | grep -q "COM Port    COM1 " || fail "on COM1: $(row 6)"
configure_port
wait_for "Set COM port to COM1 to COM4 or a USB lead"
keys Enter Enter Enter Enter
wait_for "COM Port  TALVO_Lead_42"
keys Escape
wait_for "Freq. Band" 10
[ "$(cat "$dev_file")" = "$by_id" ] || fail "TALVO.DEV holds: $(cat "$dev_file")"
[ "$(wc -l <"$dev_file")" = 1 ] || fail "TALVO.DEV is not one line"
cfg_is_64 "after the lead was chosen"
cmp -s "$cfg" "$E2E_DIR/before.cfg" || fail "TALVO.CFG changed when a lead was chosen"
keys Escape
[ "$(exit_status 5)" = 0 ] || fail "exit status at the band box"

# A fresh start, without -d and without COM1: the remembered lead connects.
rm "$TALVO_DEV_DIR/ttyS0"
e2e_sim_stop
e2e_sim_log sim3.log --announce-delay 1500
e2e_restart
wait_for "Freq. Band" 10
keys Enter
wait_for "$by_id" 5  # too long for the words before it
wait_for "<Space> for change Test Parameters" 20
row 6 | grep -q "COM Port    TALVO_Lead_42" || fail "next start: $(row 6)"
frames_all | head -2 | tr '\n' '|' | grep -q "^21 00 02 2A 4D|B5 00 02 81 38|$" || fail "no greeting: $(frames_all | tr '\n' '|')"

# COM1 again forgets the lead; COM1 is not there, and the notice says which
# devices are.
configure_port
wait_for "COM Port  TALVO_Lead_42"
keys Enter
wait_for "COM Port  COM1"
keys Escape
wait_for "Freq. Band" 10
[ -e "$dev_file" ] && fail "TALVO.DEV is still there after COM1 was chosen"
cfg_is_64 "after COM1 was chosen"
[ "$(od -An -tu1 -j62 -N2 "$cfg" | tr -s ' ')" = " 0 0" ] || fail "bytes 62-63: $(od -An -tu1 -j62 -N2 "$cfg")"
keys Enter
wait_for "Problem with COM port" 10
screen | grep -qF "Serial devices here:" || fail "the notice does not list the devices present"
keys Escape
wait_for "Freq. Band" 10
keys Escape
[ "$(exit_status 5)" = 0 ] || fail "exit status"
tty_restored || fail "the terminal was not restored"
echo "lead session: ok"
