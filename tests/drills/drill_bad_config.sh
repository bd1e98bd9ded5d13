#!/usr/bin/env bash
# A TALVO.CFG that cannot be trusted (10 bytes long; or 64 bytes with COM
# port 9 and odd colours): the program starts with the monochrome colours and
# COM1 and leaves the file as it was.  COM1 (ttyS0 of a scratch device
# directory) leads to the simulated radio, so the start on COM1 connects.
source "$(dirname "$0")/lib.bash"

cfg="$E2E_DIR/work/TALVO.CFG"
export TALVO_DEV_DIR="$E2E_DIR/dev"
mkdir -p "$TALVO_DEV_DIR"
ln -s "$E2E_DIR/radio" "$TALVO_DEV_DIR/ttyS0"
band_box() { screen_attr | sed -n '8,17p'; }

# The defaults, as a first start without the file shows them.
e2e_sim_log sim.log --announce-delay 300
e2e_start
wait_for "Freq. Band"
mono=$(band_box)
keys Escape
[ "$(exit_status 5)" = 0 ] || fail "Esc at the band box"
[ "$(stat -c %s "$cfg")" = 64 ] || fail "no 64-byte TALVO.CFG was made"
cp "$cfg" "$E2E_DIR/mono.cfg"

# A radio switched on in alignment mode again: the last run left it connected.
fresh_radio() {
  e2e_sim_stop
  e2e_sim_log sim.log --announce-delay 300
}

# try_config NAME: start with $cfg as it is, check the colours of the band box
# and COM1 on the main screen, end, and check the file was not touched.
try_config() {
  local name=$1
  cp "$cfg" "$E2E_DIR/$name.orig"
  fresh_radio
  e2e_restart
  wait_for "Freq. Band"
  [ "$(band_box)" = "$mono" ] || fail "$name: the band box is not in the monochrome colours"
  connect 0
  row 6 | grep -q "COM Port    COM1" || fail "$name: $(row 6)"
  keys F10 Up Enter
  [ "$(exit_status 5)" = 0 ] || fail "$name: exit status"
  cmp "$cfg" "$E2E_DIR/$name.orig" || fail "$name: TALVO.CFG was changed"
}

# Ten bytes: a video type and the start of a colour set.
printf '\000\000\037\037\037\037\037\037\037\037' >"$cfg"
try_config short

# The monochrome file as made above, but with COM port 9.
{ head -c 62 "$E2E_DIR/mono.cfg"; printf '\011\000'; } >"$cfg"
try_config com9

# COM port 9 in a file that names the colour screen and its own colours: only
# the bad port falls back (to COM1); the file's own colours are drawn with.
{ printf '\000\000'; for _ in $(seq 12); do printf '\001\037\160\027\036'; done; printf '\011\000'; } >"$cfg"
[ "$(stat -c %s "$cfg")" = 64 ] || fail "the test's file is not 64 bytes"
cp "$cfg" "$E2E_DIR/colour9.orig"
fresh_radio
e2e_restart
wait_for "Freq. Band"
[ "$(band_box)" != "$mono" ] || fail "colour9: the file's own colours were not used"
connect 0
row 6 | grep -q "COM Port    COM1" || fail "colour9: $(row 6)"
keys F10 Up Enter
[ "$(exit_status 5)" = 0 ] || fail "colour9: exit status"
cmp "$cfg" "$E2E_DIR/colour9.orig" || fail "colour9: TALVO.CFG was changed"
echo "bad configuration drill: ok"
