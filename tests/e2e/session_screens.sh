#!/usr/bin/env bash
# A session through every alignment screen on UHF D, test channel 2 (Mid),
# wide: open it, step one value (and type one on TX Power), check the radio's
# frames and the value shown, leave; then a right click on the test channel.
source "$(dirname "$0")/lib.bash"

e2e_sim_log sim.log --announce-delay 300
e2e_start "-d$E2E_DIR/radio"
connect 5
row 15 | grep -q "Freq Band: UHF D" || fail "band: $(row 15)"
# Start-up: greeting, serial number, UHF D's outer test frequencies (490 and
# 450 MHz), the tone encoder and the signalling off.
expect_frames "21 00 02 2A 4D" "B5 00 02 81 38" \
  "$(frame B4 00 06 11 1D 34 CE 80)" "$(frame B4 00 06 13 1A D2 74 80)" \
  "$(frame B4 00 04 82 04 FF)" "$(frame B4 00 03 84 03)"
CH2="$(frame B4 00 03 02 01)"

# open_screen MENU-KEYS TEXT: open a screen by its menu keys, wait for TEXT and
# for the channel switch it starts with.
open_screen() {
  local text=$2
  log_mark
  # shellcheck disable=SC2086
  keys $1
  wait_for "$text"
  wait_acked 1
  expect_frames "$CH2"
}

# General Alignment, "Max. Deviation": 90 up to 91 on all channels (the band
# defaults are the same on all three); narrow follows 22 below.
open_screen "M-g Enter" "Max. Deviation   90"
keys Down
log_mark
keys PPage
wait_for "Max. Deviation   91" 15
wait_acked 9
w=$(maxdev 91) n=$(maxdev 69)
[ "$w" = 83 ] || fail "maxdev table in the test"
expect_frames "$(frame B4 00 03 01 01)" "$(frame B4 00 03 4D "$w")" "$(frame B4 00 03 6D "$n")" \
  "$(frame B4 00 03 03 01)" "$(frame B4 00 03 4D "$w")" "$(frame B4 00 03 6D "$n")" \
  "$(frame B4 00 03 02 01)" "$(frame B4 00 03 4D "$w")" "$(frame B4 00 03 6D "$n")"
log_mark
keys Escape
wait_gone "Max. Deviation"
[ -z "$(frames_since)" ] || fail "leaving General Alignment sent: $(frames_since)"

# Tone Alignment, "DCS  Deviation": the DCS test code (627) goes on first,
# then 23 up to 24 on every channel, narrow 5 below; leaving turns it off.
open_screen "M-g Down Enter" "DCS  Deviation   23"
keys Down
log_mark
keys PPage
wait_for "DCS  Deviation   24" 15
wait_acked 10
w=$(tonedev 24) n=$(tonedev 19)
expect_frames "$(frame B4 00 04 82 03 5A)" \
  "$(frame B4 00 03 01 01)" "$(frame B4 00 03 43 "$w")" "$(frame B4 00 03 63 "$n")" \
  "$(frame B4 00 03 03 01)" "$(frame B4 00 03 43 "$w")" "$(frame B4 00 03 63 "$n")" \
  "$(frame B4 00 03 02 01)" "$(frame B4 00 03 43 "$w")" "$(frame B4 00 03 63 "$n")"
screen | grep -q "CTCSS Deviation  23" || fail "CTCSS changed with DCS"
log_mark
keys Escape
wait_gone "DCS  Deviation"
wait_acked 1
expect_frames "$(frame B4 00 04 82 04 FF)"

# TX Power, "Mid Power" of channel 2 only: 128 down to 127.
open_screen "M-a Enter" "Mid Power        128"
row 5 | grep -q "TX Power 470.0" || fail "TX Power title: $(row 5)"
keys Down
log_mark
keys NPage
wait_for "Mid Power        127" 10
wait_acked 1
expect_frames "$(frame C4 00 03 02 7F)"
# RETURN types a value.  300 is beyond 255: Enter leaves it in the field to
# be mended and sends nothing; Esc then leaves the value as it was.
keys Up
log_mark
keys Enter
raw 300
wait_for "High Power       300"
keys Enter
sleep 0.5   # room for a frame that must not come
row 6 | grep -q "High Power       300" || fail "the refused number left the field: $(row 6)"
[ -z "$(frames_since)" ] || fail "a number beyond 255 sent: $(frames_since | tr '\n' '|')"
keys Escape
wait_for "High Power       176" 5
[ -z "$(frames_since)" ] || fail "Esc in the editor sent: $(frames_since | tr '\n' '|')"
# 255 itself goes.
keys Enter
raw 255
keys Enter
wait_for "High Power       255" 10
wait_acked 1
expect_frames "$(frame C4 00 03 01 FF)"
log_mark
keys Escape
wait_gone "Mid Power"
[ -z "$(frames_since)" ] || fail "leaving TX Power sent: $(frames_since)"

# TX Deviation, "CTCSS Deviation" level: the CTCSS tone (67.0 Hz) goes on,
# then 23 up to 24 with the wide selector; leaving turns tone and signalling off.
open_screen "M-a Down Enter" "CTCSS Deviation   67.0Hz   Level 23"
row 5 | grep -q "TX DEvaition 470.0" || fail "TX Deviation title: $(row 5)"
keys Down
log_mark
keys PPage
wait_for "CTCSS Deviation   67.0Hz   Level 24" 10
wait_acked 2
expect_frames "$(frame B4 00 04 82 01 00)" "$(frame B4 00 03 54 "$(tonedev 24)")"
log_mark
keys Escape
wait_gone "CTCSS Deviation"
wait_acked 2
expect_frames "$(frame B4 00 04 82 04 FF)" "$(frame B4 00 03 84 03)"

# Receive, "Tune" of channel 2: 128 up to 129; "Volume" starts at 0.
open_screen "M-a Up Enter" "Tune             128"
screen | grep -q "Volume           0 " || fail "Volume does not start at 0"
log_mark
keys PPage
wait_for "Tune             129" 10
wait_acked 1
expect_frames "$(frame B4 00 03 51 81)"
log_mark
keys Escape
wait_gone "Tune   "
[ -z "$(frames_since)" ] || fail "leaving Receive sent: $(frames_since)"

# A right click on the test channel field steps it: Mid to Low, sent at once.
row 17 | grep -q "470.0MHz (Mid )" || fail "test channel: $(row 17)"
log_mark
raw $'\e[<2;62;18M'
raw $'\e[<2;62;18m'
wait_for "(Low )" 5
wait_acked 1
expect_frames "$(frame B4 00 03 03 01)"

# The session ends with the values stored in the radio.
keys F10 Up Enter
wait_for "Quit and Save data to Radio?"
log_mark
keys Enter
[ "$(exit_status 15)" = 0 ] || fail "exit status"
expect_frames "D4 00 01 D5"
tty_restored || fail "the terminal was not restored"
echo "alignment screens session: ok"
