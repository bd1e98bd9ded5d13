#!/usr/bin/env bash
# Saving onto a full disk (a 16 KiB tmpfs, filled up): "Problem writing
# file", the earlier file intact byte for byte, no half-written file left,
# TALVO usable; once there is room the save works.
source "$(dirname "$0")/lib.bash"

work="$E2E_DIR/work"
if ! e2e_mount_tmpfs "$work" size=16k; then
  echo "full disk drill: skipped (a tmpfs cannot be mounted here; the headless tests inject ENOSPC)"
  exit 0
fi
e2e_sim_log sim.log --announce-delay 300
e2e_start "-d$E2E_DIR/radio"
connect 0

# A first save while there is room.
save_as keep
wait_for "Saved OK"
wait_gone "Saved OK" 5
cp "$work/keep.adj" "$E2E_DIR/keep.before"
grep -q "^c401,  ,  ,  $" "$work/keep.adj" || fail "the first save holds an adjusted power"

# Something to save: High Power of channel 2 up one.
log_mark
keys M-a Enter
wait_for "High Power       176"
wait_acked 1
log_mark
keys PPage
wait_for "High Power       177"
wait_acked 1
keys Escape
wait_gone "High Power"

# The disk fills up.
dd if=/dev/zero of="$work/filler" bs=1k count=64 2>/dev/null || true
[ "$(df --output=avail "$work" | tail -1 | tr -d ' ')" = 0 ] || fail "the disk is not full: $(df "$work")"

# Over the earlier file: asked, then refused; the old file keeps every byte.
save_as keep
wait_for "<keep.adj> exists! Overwrite?"
keys Enter
wait_for "Problem writing file" 5
keys Space
wait_gone "Problem writing file"
cmp "$work/keep.adj" "$E2E_DIR/keep.before" || fail "the earlier file changed"
# Under a new name: nothing appears, and the current file stays keep.adj.
save_as fresh
wait_for "Problem writing file" 5
keys Space
wait_gone "Problem writing file"
[ -e "$work/fresh.adj" ] && fail "a file was left by the failed save"
left=$(cd "$work" && ls -A | grep -v -x -e TALVO.CFG -e keep.adj -e filler -e records || true)
[ -z "$left" ] || fail "left on the disk: $left"
row 5 | grep -q "keep.adj" || fail "the current file changed after a failed save: $(row 5)"

# Room again: the same save works and holds the adjusted power.
rm -f "$work/filler"
save_as fresh
wait_for "Saved OK"
wait_gone "Saved OK" 5
grep -q "^c401,  ,b1,  $" "$work/fresh.adj" || fail "the save after the full disk: $(sed -n 5p "$work/fresh.adj")"
row 5 | grep -q "fresh.adj" || fail "the current file: $(row 5)"
keys F10 Up Enter
wait_for "Quit and Save data to Radio?"
keys Enter
[ "$(exit_status 10)" = 0 ] || fail "exit status"
tty_restored || fail "the terminal was not restored"
echo "full disk drill: ok"
