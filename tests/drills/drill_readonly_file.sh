#!/usr/bin/env bash
# Saving over a file the technician made read-only (0444), as an ordinary
# user (root may write anything, so TALVO runs as nobody here): the save asks
# to overwrite, then refuses with "Problem opening file"; the file stays byte
# for byte, nothing else appears beside it, and a save under a new name in
# the same directory still works.
source "$(dirname "$0")/lib.bash"

if [ "$(id -u)" = 0 ]; then
  id nobody >/dev/null 2>&1 || { echo "read-only file drill: skipped (no user nobody)"; exit 0; }
  # TALVO as nobody: the directories it needs open to it, the radio's line too.
  # The program and its band files are copied out of the build tree, which
  # may sit where nobody cannot go.
  mkdir -p "$E2E_DIR/bin" "$E2E_DIR/share"
  cp "$TALVO" "$E2E_DIR/bin/talvo"
  cp -r "$(dirname "$TALVO")/../share/talvo" "$E2E_DIR/share/"
  chmod -R a+rX "$E2E_DIR/bin" "$E2E_DIR/share"
  real=$E2E_DIR/bin/talvo
  TALVO="$E2E_DIR/talvo-as-nobody"
  printf '#!/bin/sh\nexec setpriv --reuid=nobody --regid=%s --clear-groups %q "$@"\n' \
    "$(id -g nobody)" "$real" >"$TALVO"
  chmod 755 "$TALVO" "$E2E_DIR"
  mkdir -p "$E2E_DIR/work"
  chown nobody "$E2E_DIR/work"
fi

e2e_sim_log sim.log --announce-delay 300
[ "$(id -u)" = 0 ] && chmod 666 "$(readlink -f "$E2E_DIR/radio")"
e2e_start "-d$E2E_DIR/radio"
connect 0

work="$E2E_DIR/work"
printf 'b411,kept as it was\n' >"$work/old.adj"
[ "$(id -u)" = 0 ] && chown nobody "$work/old.adj"
chmod 444 "$work/old.adj"
before=$(sha256sum <"$work/old.adj")

save_as old
wait_for "<old.adj> exists! Overwrite?" 5
keys Enter
wait_for "Problem opening file" 5
keys Space
wait_gone "Problem opening file"
[ "$(sha256sum <"$work/old.adj")" = "$before" ] || fail "old.adj changed"
[ "$(stat -c %a "$work/old.adj")" = 444 ] || fail "old.adj lost its mode"
row 5 | grep -q "LVHF_A.DEF" || fail "the current file changed: $(row 5)"
[ "$(cd "$work" && ls -A | sort | tr '\n' ' ')" = "TALVO.CFG old.adj records " ] ||
  fail "files beside old.adj: $(ls -A "$work")"

# The same user may still save where the directory lets it.
save_as new
wait_for "Saved OK" 5
wait_gone "Saved OK" 5
[ "$(head -c 5 "$work/new.adj")" = "b411," ] || fail "new.adj was not written"
row 5 | grep -q "new.adj" || fail "the current file is not new.adj: $(row 5)"
keys F10 Up Enter
[ "$(exit_status 5)" = 0 ] || fail "exit status"
tty_restored || fail "the terminal was not restored"
echo "read-only file drill: ok"
