#!/usr/bin/env bash
# A records folder that cannot be written (a tmpfs mounted read-only, since
# root is not stopped by file modes; else a plain file named "records"): the
# message line says so once, the alignment goes on, the data file is saved,
# the quit stores the values in the radio, and nothing is written to the folder.
source "$(dirname "$0")/lib.bash"

recs="$E2E_DIR/work/records"
if e2e_mount_tmpfs "$recs" size=64k && mount -o remount,ro "$recs"; then
  touch "$recs/probe" 2>/dev/null && fail "the folder is still writable"
  why="Read-only file system"
else
  mkdir -p "$E2E_DIR/work"
  printf 'not a folder\n' >"$recs"
  why="Not a directory"
fi
MESSAGE="Cannot write the record: $why (records/QM440001.log)"

e2e_sim_log sim.log --announce-delay 300
e2e_start "-d$E2E_DIR/radio"
connect_to_message() {
  wait_for "Freq. Band" 10
  keys Enter
  wait_for "QM-4400 Alignment Software -- v 1.30" 20
}
connect_to_message
wait_for "$MESSAGE" 10
[ "$(row 24 | sed 's/ *$//')" = " $MESSAGE" ] || fail "message line: $(row 24)"

# The alignment goes on: two steps, each taken by the radio, and the message
# is not said again.
general_tx_power 176 2
screen | grep -qF "Cannot write the record" && fail "the message came again"
keys Escape
wait_gone "General Alignment"
wait_for "<Space> for change Test Parameters"
save_as bench1
wait_for "Saved OK"
wait_gone "Saved OK" 5
screen | grep -qF "Cannot write the record" && fail "the message came again after the save"
[ -f "$E2E_DIR/work/bench1.adj" ] || fail "the data file was not saved"
grep -q "^c401,b2,b2,b2$" "$E2E_DIR/work/bench1.adj" || fail "the saved file lacks the steps"
keys M-f Up Enter
wait_for "Quit and Save data to Radio?"
keys Enter
[ "$(exit_status 20)" = 0 ] || fail "EXit did not end with status 0"
radio_log_has "D4 00 01 D5" || fail "no end command"
if [ -d "$recs" ]; then
  [ -z "$(ls -A "$recs")" ] || fail "something was written to the read-only folder: $(ls -A "$recs")"
else
  [ "$(cat "$recs")" = "not a folder" ] || fail "the file named records changed"
fi
