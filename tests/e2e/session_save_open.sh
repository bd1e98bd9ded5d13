#!/usr/bin/env bash
# A whole working session: band, connection, "TX Power" on the General
# Alignment screen up two steps, Files/Save, Files/Open of the saved file, one
# more step, EXit with the values stored in the radio.  A second run opens the
# saved file over the band defaults and ends at once, since reading a file
# leaves nothing unsaved.
source "$(dirname "$0")/lib.bash"

DEF="$(dirname "$0")/../../data/LVHF_A.DEF"
e2e_sim_log sim.log --announce-delay 300 --serial QM4400S1
e2e_start "-d$E2E_DIR/radio"
connect 0
row 4 | grep -q "QM4400S1" || fail "serial number"
row 5 | grep -q "LVHF_A.DEF" || fail "the band's default file is not the current file"

# The band defaults give 176 (b0) on all three channels; the screen starts by
# putting the radio on channel 2, wide.
log_mark
keys M-g Enter
wait_for "General Alignment"
wait_for "TX Power         176"
wait_acked 1
expect_frames "$(frame B4 00 03 02 01)"

# Each step goes to channel 1, 3 and 2 in turn, each followed by the new power.
for v in 177 178; do
  log_mark
  keys PPage
  wait_for "TX Power         $v" 15
  wait_acked 6
  p=$(hex "$v")
  expect_frames "$(frame B4 00 03 01 01)" "$(frame C4 00 03 01 "$p")" \
    "$(frame B4 00 03 03 01)" "$(frame C4 00 03 01 "$p")" \
    "$(frame B4 00 03 02 01)" "$(frame C4 00 03 01 "$p")"
done
keys Escape
wait_gone "General Alignment"

# Files/Save to bench1: ".adj" is added, the main screen names the file.
keys M-f Down Enter
wait_for "<Name>"
name_field bench1
keys Enter
wait_for "Saved OK"
wait_gone "Saved OK" 5
row 5 | grep -q "bench1.adj" || fail "the saved file is not the current file: $(row 5)"
saved="$E2E_DIR/work/bench1.adj"
[ -f "$saved" ] || fail "bench1.adj was not written"
# The frequencies and line 4 as read, the three adjusted powers, blanks elsewhere.
awk -F, 'NR <= 4 { print; next }
         NR == 5 { print "c401,b2,b2,b2"; next }
         $1 == "b44f" { print $1 "," $2 ",  "; next }
         { s = $1; for (i = 2; i <= NF; i++) s = s ",  "; print s }' "$DEF" >"$E2E_DIR/expected.adj"
cmp "$saved" "$E2E_DIR/expected.adj" || fail "saved file differs: $(diff "$saved" "$E2E_DIR/expected.adj" | head -5)"
cp "$saved" "$E2E_DIR/first-save.adj"

# Files/Open of the saved file sends nothing for this band.  The steps are
# in the file but not yet in the radio, so Open asks first.
log_mark
keys M-f Enter
wait_for "Discard changes not stored in the radio?"
keys Enter
wait_for "<Name>"
name_field bench1.adj
keys Enter
wait_gone "<Name>"
row 5 | grep -q "bench1.adj" || fail "the opened file is not the current file"
[ -z "$(frames_since)" ] || fail "opening a file sent: $(frames_since)"

# One more step: channels 1 and 3 follow from the values just read (all b2).
log_mark
keys M-g Enter
wait_for "TX Power         178"
wait_acked 1
log_mark
keys PPage
wait_for "TX Power         179" 15
wait_acked 6
expect_frames "$(frame B4 00 03 01 01)" "$(frame C4 00 03 01 B3)" \
  "$(frame B4 00 03 03 01)" "$(frame C4 00 03 01 B3)" \
  "$(frame B4 00 03 02 01)" "$(frame C4 00 03 01 B3)"
keys Escape
wait_gone "General Alignment"

# EXit asks; confirming stores the values in the radio and ends.
keys F10 Up Enter
wait_for "Quit and Save data to Radio?"
log_mark
keys Enter
status=$(exit_status 15)
[ "$status" = 0 ] || fail "exit status $status"
expect_frames "D4 00 01 D5"
grep -q "end of alignment: values stored" "$SIM_LOG" || fail "the radio did not store the values"
tty_restored || fail "the terminal was not restored"
cmp -s "$saved" "$E2E_DIR/first-save.adj" || fail "the saved file changed without a save"

# Second run: the band defaults (176), then the saved file brings 178 back.
# Reading a file leaves nothing unsaved, so EXit ends at once, sending nothing.
e2e_restart "-d$E2E_DIR/radio"
connect 0
log_mark
keys M-g Enter
wait_for "TX Power         176"
wait_acked 1
keys Escape
wait_gone "General Alignment"
keys M-f Enter
wait_for "<Name>"
name_field bench1.adj
keys Enter
wait_gone "<Name>"
log_mark
keys M-g Enter
wait_for "TX Power         178"
wait_acked 1
keys Escape
wait_gone "General Alignment"
log_mark
keys F10 Up Enter
status=$(exit_status 5)
[ "$status" = 0 ] || fail "second run: exit status $status"
[ -z "$(frames_since)" ] || fail "EXit after a file read sent: $(frames_since)"
tty_restored || fail "second run: the terminal was not restored"
echo "save and open session: ok"
