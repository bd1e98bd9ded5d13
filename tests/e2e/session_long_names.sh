#!/usr/bin/env bash
# A file saved under a twelve-letter name (sixteen characters with ".adj") is
# listed by the file dialog, shortened to its twelve columns with a mark, and
# opened again; the main screen shows the long name shortened within its
# field, clear of "Freq Mid".  Saving over it asks as for any other file.
source "$(dirname "$0")/lib.bash"

LONG=ABCDEFGHIJKL.adj
MARK=$'\u00bb'  # how the terminal shows the mark
e2e_sim_log sim.log --announce-delay 300 --serial QM4400S1
e2e_start "-d$E2E_DIR/radio"
connect 0

# One step of TX Power (176 -> 177), so that the file says something.
log_mark
keys M-g Enter
wait_for "TX Power         176"
wait_acked 1
log_mark
keys PPage
wait_for "TX Power         177" 15
wait_acked 6
keys Escape
wait_gone "General Alignment"

save_as ABCDEFGHIJKL
wait_for "Saved OK"
wait_gone "Saved OK" 5
[ -f "$E2E_DIR/work/$LONG" ] || fail "$LONG was not written: $(ls -A "$E2E_DIR/work")"
grep -q "^c401,b1,b1,b1" "$E2E_DIR/work/$LONG" || fail "the saved file lacks the step: $(sed -n 5p "$E2E_DIR/work/$LONG")"
row 5 | grep -qF "File        ABCDEFGHIJKL.$MARK  Freq Mid" || fail "the main screen's file field: $(row 5)"
cp "$E2E_DIR/work/$LONG" "$E2E_DIR/saved.adj"

# The Save dialog lists it shortened; chosen from the list, it asks first.
keys M-f Down Enter
wait_for "<Name>"
# "..", the records folder beside TALVO.CFG, then the file.
row 12 | grep -qF " ABCDEFGHIJK$MARK " || fail "the list row: $(row 12)"
keys Down Down
poll_until 5 row_has 10 "ABCDEFGHIJK$MARK" || fail "the Name field: $(row 10)"
keys Enter
wait_for "<$LONG> exists! Overwrite?" 5
keys Escape
wait_gone "exists! Overwrite?" 5
cmp -s "$E2E_DIR/work/$LONG" "$E2E_DIR/saved.adj" || fail "the declined save changed the file"

# EXit stores the values in the radio and ends.
keys F10 Up Enter
wait_for "Quit and Save data to Radio?"
keys Enter
status=$(exit_status 15)
[ "$status" = 0 ] || fail "exit status $status"

# Second run: the band defaults (176); Files/Open with "*.adj" lists the
# file, and opening it brings 177 back.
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
name_field "*.adj"
keys Enter
wait_for "<Files -  3>" 5
row 12 | grep -qF " ABCDEFGHIJK$MARK " || fail "the Open list row: $(row 12)"
keys Down Down Enter
wait_gone "<Name>"
row 5 | grep -qF "File        ABCDEFGHIJKL.$MARK  Freq Mid" || fail "the main screen's file field after Open: $(row 5)"
log_mark
keys M-g Enter
wait_for "TX Power         177"
wait_acked 1
keys Escape
wait_gone "General Alignment"

# Reading the file left nothing unsaved: EXit ends at once.
keys F10 Up Enter
status=$(exit_status 5)
[ "$status" = 0 ] || fail "second run: exit status $status"
echo "long file names session: ok"
