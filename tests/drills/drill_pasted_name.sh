#!/usr/bin/env bash
# A long text pasted into a full Name field: every character past the twelfth
# is refused with the bell, and the keys after the paste are handled at once.
# 300 characters, then Esc: the Save dialog is gone within a second and
# nothing is saved.  The same for the Path field, which holds 80.
source "$(dirname "$0")/lib.bash"

e2e_sim_log sim.log --announce-delay 300
e2e_start "-d$E2E_DIR/radio"
connect 0

paste=$(printf 'x%.0s' $(seq 300))

# pasted_then_esc: the paste into the active field, then Esc; fails unless
# the dialog is gone within a second.
pasted_then_esc() {
  local t0 ms
  t0=$(e2e_now_ms)
  raw "$paste"
  keys Escape
  wait_gone "<Name>" 10
  ms=$(($(e2e_now_ms) - t0))
  echo "$1: the dialog closed ${ms} ms after the paste began"
  ((ms < 1000)) || fail "$1: Esc after 300 pasted characters took ${ms} ms"
}

keys M-f Down Enter
wait_for "<Name>"
keys M-n Home C-End
pasted_then_esc "Name field"
row 5 | grep -q "LVHF_A.DEF" || fail "the current file changed: $(row 5)"
# The radio's record is kept in records/ beside TALVO.CFG.
[ "$(ls -A "$E2E_DIR/work" | tr '\n' ' ')" = "TALVO.CFG records " ] || fail "files written: $(ls -A "$E2E_DIR/work")"

keys M-f Down Enter
wait_for "<Name>"
keys M-p End
pasted_then_esc "Path field"

# Still at the main screen and answering keys.
keys M-f
wait_for "Configure"
keys Escape
echo "pasted name drill: ok"
