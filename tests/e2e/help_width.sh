#!/usr/bin/env bash
# The help of both programs fits an 80-column terminal: every line of
# `talvo -h` (its box, and the usage left on the terminal after the key) and
# of `qm4400-sim -h` is at most 80 columns; the exit statuses are 1 and 0.
source "$(dirname "$0")/lib.bash"

# too_wide NAME: fails when a line of standard input is longer than 80
# columns (trailing blanks aside; the box's frame characters are one column
# each), naming each such line with its width.
too_wide() {
  local line wide=""
  while IFS= read -r line; do
    line=${line%"${line##*[! ]}"}
    ((${#line} <= 80)) || wide+="${#line}: $line"$'\n'
  done
  [ -z "$wide" ] || fail "$1: lines wider than 80 columns:
$wide"
}
export LC_ALL=C.UTF-8

set +e
"$SIM" -h >"$E2E_DIR/sim-help.txt" 2>&1
rc=$?
set -e
[ "$rc" = 0 ] || fail "qm4400-sim -h: exit status $rc"
grep -q -- "--monitor-fault" "$E2E_DIR/sim-help.txt" || fail "qm4400-sim -h: no monitor options"
too_wide "qm4400-sim -h" <"$E2E_DIR/sim-help.txt"

# A terminal wider than the lines, so that none is wrapped on the way.
e2e_start_sized 200 40 -h
wait_for "Press any key"
screen | too_wide "talvo -h, its box"
keys Space
[ "$(exit_status)" = 1 ] || fail "talvo -h: exit status"
screen | grep -qF "usage: talvo" || fail "talvo -h: no usage left on the terminal"
screen | grep -qF "The manual: man talvo" || fail "talvo -h: the usage is not whole"
screen | too_wide "talvo -h"
echo "help width: ok"
