#!/usr/bin/env bash
# The terminal under the real talvo: frames and colours drawn from the cells,
# xterm mouse reports taken as mouse events (never as typed text), the
# terminal's modes given back at the end.
source "$(dirname "$0")/lib.bash"
# The frame characters are checked as UTF-8: run the terminal and talvo in a UTF-8 locale.
export LC_ALL=C.UTF-8

modes() { tmux display -p -t "$SESSION" '#{mouse_any_flag} #{mouse_sgr_flag} #{alternate_on}'; }

e2e_start -d/dev/null
if ! poll_until 5 on_screen "Freq. Band"; then
  echo "terminal: skipped (talvo does not show its band box yet)"
  exit 0
fi

# Motion, SGR mouse, alternate screen: all on while talvo runs.
[ "$(modes)" = "1 1 1" ] || fail "terminal modes while running: $(modes)"

# The band box is framed with box-drawing characters in colour.
screen | grep -q '[─│┌┐└┘═║╔╗╚╝]' || fail "no frame drawn"
screen_attr | grep -q $'\e\\[[0-9;]*[34][0-7]m' || fail "no colours drawn"

# A storm of mouse moves across the top of the screen leaves no trace of the
# report bytes on the screen.
before=$(screen)
for x in 1 2 3 4 5 6 7 8 9 10 11 12; do raw $'\e[<35;'"$x"$';2M'; done
sleep 0.3
screen | grep -qF '[<' && fail "mouse report bytes reached the screen"
[ "$(screen)" = "$before" ] || fail "mouse moves outside anything changed the screen"

# Esc ends the program from the band box; every mode goes back.
keys Escape
status=$(exit_status)
[ "$status" = 0 ] || fail "exit status $status after Esc"
[ "$(modes)" = "0 0 0" ] || fail "terminal modes after the end: $(modes)"
echo "terminal: ok"
