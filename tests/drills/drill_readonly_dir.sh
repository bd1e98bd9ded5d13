#!/usr/bin/env bash
# Saving into a read-only directory (a tmpfs mounted read-only: root is not
# stopped by file modes): the "Write protected" critical-error box, Retry
# asks again, Cancel gives up; nothing is written, the old file is intact,
# TALVO usable.
source "$(dirname "$0")/lib.bash"

ro="$E2E_DIR/work/ro"
if ! e2e_mount_tmpfs "$ro" size=64k; then
  echo "read-only directory drill: skipped (a tmpfs cannot be mounted here; the headless tests inject EROFS)"
  exit 0
fi
printf 'old contents\n' >"$ro/old.adj"
mount -o remount,ro "$ro" || fail "cannot remount read-only"
touch "$ro/probe" 2>/dev/null && fail "the directory is still writable"

e2e_sim_log sim.log --announce-delay 300
e2e_start "-d$E2E_DIR/radio"
connect 0

# Files/Save; the Path field takes the technician into ro/.
keys M-f Down Enter
wait_for "<Name>"
keys M-p End
raw "/ro"
keys Enter
wait_for "$ro " 5
name_field old
keys Enter
wait_for "<old.adj> exists! Overwrite?" 5
keys Enter
wait_for "Write protected" 5
wait_for "Retry or Cancel"
# Other keys only beep; R tries again and meets the same error.
keys x Escape
sleep 0.3
screen | grep -q "Write protected" || fail "a key other than R or C closed the box"
keys r
wait_for "Write protected" 5
keys c
wait_gone "Write protected" 5
# The save then reports that the file could not be made.
wait_for "Problem opening file" 5
keys Space
wait_gone "Problem opening file"
[ "$(cat "$ro/old.adj")" = "old contents" ] || fail "old.adj changed"
[ "$(ls -A "$ro")" = "old.adj" ] || fail "files in the read-only directory: $(ls -A "$ro")"
row 5 | grep -q "LVHF_A.DEF" || fail "the current file changed: $(row 5)"

# Still usable: a save back in the work directory works.
keys M-f Down Enter
wait_for "<Name>"
keys M-p End BSpace BSpace BSpace
keys Enter
wait_for "$E2E_DIR/work " 5
name_field back
keys Enter
wait_for "Saved OK" 5
wait_gone "Saved OK" 5
[ -f "$E2E_DIR/work/back.adj" ] || fail "the save after the error did not write back.adj"
keys F10 Up Enter
[ "$(exit_status 5)" = 0 ] || fail "exit status"
tty_restored || fail "the terminal was not restored"
echo "read-only directory drill: ok"
