#!/usr/bin/env bash
# Files/Open of a file of random bytes: "Problem reading from file", nothing
# changed on the main screen or in the values, the file left alone, and
# nothing to save at EXit; a named pipe opened as a data file is refused.
source "$(dirname "$0")/lib.bash"

junk="$E2E_DIR/work/noise.adj"
mkdir -p "$E2E_DIR/work"
# The same 600 bytes every run.
awk 'BEGIN { srand(4400); for (i = 0; i < 600; i++) printf "%c", int(rand() * 256) }' </dev/null |
  LC_ALL=C cat >"$junk"
[ "$(stat -c %s "$junk")" -ge 500 ] || fail "the test's file is too short: $(stat -c %s "$junk")"
cp "$junk" "$E2E_DIR/noise.orig"

e2e_sim_log sim.log --announce-delay 300
e2e_start "-d$E2E_DIR/radio"
connect 3
before=$(main_panel)
log_mark
keys M-f Enter
wait_for "<Name>"
name_field noise.adj
keys Enter
wait_for "Problem reading from file" 5
keys Space
wait_gone "Problem reading from file"
wait_gone "<Name>"
cmp "$junk" "$E2E_DIR/noise.orig" || fail "the file was changed"
# VHF C sends its test frequencies after Files/Open, read or not.
wait_acked 2
expect_frames "$(frame B4 00 06 11 0A 5F 07 80)" "$(frame B4 00 06 13 08 B3 C8 80)"
[ "$(main_panel)" = "$before" ] || fail "the main screen changed:
$(diff <(echo "$before") <(main_panel))"

# A named pipe in place of a data file must not hang the program.
mkfifo "$E2E_DIR/work/pipe.adj"
log_mark
keys M-f Enter
wait_for "<Name>"
name_field pipe.adj
keys Enter
wait_for "Problem opening file" 5
wait_for "pipe.adj"
keys Space
wait_gone "Problem opening file"
wait_gone "<Name>"
wait_acked 2
[ "$(main_panel)" = "$before" ] || fail "the main screen changed after the pipe"

# The values are the band's defaults still.
log_mark
keys M-g Enter
wait_for "TX Power         176"
wait_for "Max. Deviation   90 "
wait_acked 1
keys Escape
wait_gone "General Alignment"
keys F10 Up Enter
[ "$(exit_status 5)" = 0 ] || fail "EXit after the bad file asked or failed"
echo "random data file drill: ok"
