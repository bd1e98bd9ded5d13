# shellcheck shell=bash
# A whole radio aligned by the service monitor and then verified, as the
# technician does it with the shipped profile and targets: F6 on every
# screen in menu order, on each test channel (High, Mid, Low, switched on the
# main screen's panel) and in both bandwidths where the screen has them; then
# F7 the same way.  Every row with a target is aligned and passes, and F7
# changes no value.
#
# The General and Tone screens work on the Mid channel whatever the panel
# says (they switch the radio to it as they open) and set all three channels
# at once, so they are run once, on Mid; the screens after them align each
# channel's own value.  One unit takes about 250 s, most of it the radio's
# frames (a General step is six).  Each screen is done on all its channels before the
# next, as the menu orders them.  The squelch is one value for all three
# channels, and a unit's squelch may open a step apart from one channel to
# another: Receive does the Mid channel last, so that the squelch is left
# aligned (and verified last) where General aligns it.  Tune is one value
# for both bandwidths, so Receive in narrow (for the narrow squelch) is run
# on Mid alone.
#
# Sourced by one script a unit (whole_radio_<seed>.sh), which calls
# whole_radio SEED.
source "$(dirname "${BASH_SOURCE[0]}")/lib.bash"

# The screens in menu order: name (as the results name it), the menu keys
# that open it, a row label that only it shows, its test channels and
# bandwidths, how many of its rows have a target in the shipped targets.txt
# for UHF, and the frames it sends as it closes.
WHOLE_SCREENS=(
  "General Alignment|M-g Enter|SQ Narrow|Mid|Wide|4|0"
  "Tone Alignment|M-g Down Enter|DCS  Deviation|Mid|Wide|2|0"
  "TX Power|M-a Enter|High Power|High Mid Low|Wide|1|0"
  "TX Deviation|M-a Down Enter|DTMF Deviation|High Mid Low|Wide Narrow|6|2"
  "Receive|M-a Down Down Enter|Line Out|High Low Mid|Wide|2|0"
  "Receive|M-a Down Down Enter|Line Out|Mid|Narrow|2|0"
)
# The rows with a target over all screens, channels and bandwidths.
WHOLE_ROWS=$((4 + 2 + 3 * 1 + 3 * 2 * 6 + 3 * 2 + 2))

cursor_row() { tmux display-message -p -t "$SESSION" '#{cursor_y}'; }
cursor_on() { [ "$(cursor_row)" = "$1" ]; }

# panel_field ROW: the main screen's field on screen row ROW (15 Freq Band,
# 17 Test Freq, 19 Bandwidth) gets the cursor.  Up and Down stop at the ends.
panel_field() {
  local k=Up
  (($1 == 19)) && k=Down
  keys $k $k
  (($1 == 17)) && keys Down
  poll_until 5 cursor_on "$1" || fail "the panel's field on row $1 has not the cursor: $(cursor_row)"
}

# panel_step ROW WANT: Space on the field until its row holds WANT; each
# step's frame answered.
panel_step() {
  local i
  panel_field "$1"
  for ((i = 0; i < 3; i++)); do
    row_has "$1" "$2" && return 0
    log_mark
    keys Space
    wait_acked 1
  done
  row_has "$1" "$2" || fail "the panel does not show $2: $(row "$1")"
}

# set_panel CHANNEL BANDWIDTH: the test channel (High, Mid, Low) and the
# bandwidth (Wide, Narrow) on the main screen.
set_panel() {
  panel_step 17 "($1"
  panel_step 19 "Bandwidth: $2"
  row_has 15 "Freq Band: UHF D" || fail "the band changed: $(row 15)"
}

# open_on NAME KEYS LABEL: the screen open, its channel switch answered.
open_on() {
  log_mark
  # shellcheck disable=SC2086
  keys $2
  wait_for "$3" 10
  wait_acked 1
}

# close_screen LABEL FRAMES: Esc, the screen gone and the frames it sends as
# it goes (TX Deviation switches tone and signalling off) answered.
close_screen() {
  log_mark
  keys Escape
  wait_gone "$1" 10
  wait_for "<Space> for change Test Parameters" 10
  (($2 == 0)) || wait_acked "$2"
}

# choose_fsk_rate: RETURN on the FSK row (which switches the signalling off
# before its list), 1200 from the list, then RETURN on the level's editor
# that follows, keeping the level.
choose_fsk_rate() {
  local i
  for ((i = 0; i < 5; i++)); do keys Down; done
  keys Enter
  wait_for "─FSK──┐" 5
  log_mark
  keys Down Enter
  wait_gone "─FSK──┐" 5
  wait_acked 1
  expect_frames "$(frame B4 00 03 83 00)"
  log_mark
  keys Enter
  wait_acked 1
  row_has 11 "FSK Deviation    1200" || fail "the FSK row: $(row 11)"
}

# changed_since N: the record's "taken" lines after its first N lines whose
# value went from one figure to another (a row's value sent as it stands is
# "taken" from itself to itself).
record_file() { echo "$E2E_DIR/work/records/QM440001.log"; }
changed_since() {
  tail -n +"$(($1 + 1))" "$(record_file)" |
    awk -F' -> ' 'substr($0, 22, 6) == "taken " { n = split($1, a, " "); if (a[n] + 0 != $2 + 0) print substr($0, 22) }'
}

# run_screen KEY NAME BW ROWS: F6 or F7 on the open screen; the box names
# every row with a target as passed ("pass"), the others "no target", and
# the message line keeps its count after the key.  F7 changes no value, on
# this channel or another.
run_screen() {
  local key=$1 name=$2 bw=$3 n=$4 word title t0 line before changed
  word="rows aligned"
  [ "$key" = F7 ] && word="rows pass"
  title="$name, $bw: $n of $n $word"
  t0=$(e2e_now_ms)
  before=$(wc -l <"$(record_file)")
  keys "$key"
  wait_results 240
  [ "$(box_lines | head -1)" = "$title" ] || fail "$key on $name, $CHANNEL, $bw: $(box_lines)"
  while IFS= read -r line; do
    case $line in
      "$title" | "" | "Row  "* | "   Press any key") ;;
      *"  pass" | *"  no target") ;;
      *) fail "$key on $name, $CHANNEL, $bw: the row '$line'
$(box_lines)" ;;
    esac
  done < <(box_lines)
  [ "$(box_lines | grep -c '  pass$')" = "$n" ] || fail "$key on $name: not $n rows pass: $(box_lines)"
  if [ "$key" = F7 ]; then
    changed=$(changed_since "$before")
    [ -z "$changed" ] || fail "F7 on $name, $CHANNEL, $bw changed values:
$changed"
  fi
  keys Space
  wait_gone "Press any key"
  [ "$(msg_line)" = "$title" ] || fail "after the box: $(msg_line)"
  echo "$key $name, $CHANNEL, $bw: $(($(e2e_now_ms) - t0)) ms"
}

# every_screen KEY: KEY on every screen, channel and bandwidth.
every_screen() {
  local key=$1 s name menu label channels bws n closing bw
  for s in "${WHOLE_SCREENS[@]}"; do
    IFS='|' read -r name menu label channels bws n closing <<<"$s"
    for CHANNEL in $channels; do
      for bw in $bws; do
        set_panel "$CHANNEL" "$bw"
        open_on "$name" "$menu" "$label"
        if [ "$name" = "TX Deviation" ] && ! row_has 11 "FSK Deviation    1200"; then choose_fsk_rate; fi
        run_screen "$key" "$name" "$bw" "$n"
        close_screen "$label" "$closing"
      done
    done
  done
}

# The bench settles faster than the shipped figures (the simulator's 250 ms,
# the profile's 300 ms) for the test's sake: the simulator's readings are
# stale for SIM_SETTLE ms after a change, and a workshop profile (in
# instruments/ beside TALVO.CFG, which wins over the shipped one) waits
# PROFILE_SETTLE ms after each step; the rest of the shipped profile stays.
SIM_SETTLE=${SIM_SETTLE:-10}
PROFILE_SETTLE=${PROFILE_SETTLE:-40}
faster_bench() {
  local shipped="$BUILD/share/talvo/instruments/qm4400-sim.ins" own="$E2E_DIR/work/instruments/qm4400-sim.ins"
  mkdir -p "$E2E_DIR/work/instruments"
  sed "s/^settle_ms = 300$/settle_ms = $PROFILE_SETTLE/" "$shipped" >"$own"
  [ "$(diff "$shipped" "$own" | grep -c '^> settle_ms')" = 5 ] || fail "the profile's settling times: $(diff "$shipped" "$own")"
}

# whole_bench SEED: the faster bench with unit SEED, PTT held, and talvo on
# UHF D with the simulator's monitor.
whole_bench() {
  faster_bench
  e2e_sim_monitor sim.log --announce-delay 300 --ptt held --unit-seed "$1" --settle "$SIM_SETTLE"
  PTT_HELD=1
  e2e_start "-d$E2E_DIR/radio" "-i$MONITOR"
  connect 5
  row 6 | grep -q "Instrument  QM-4400 bench" || fail "panel: $(row 6)"
}

whole_radio() {
  local seed=$1 t0 log
  t0=$(e2e_now_ms)
  whole_bench "$seed"

  every_screen F6
  echo "unit $seed: F6 everywhere after $(($(e2e_now_ms) - t0)) ms"
  every_screen F7
  echo "unit $seed: F7 everywhere after $(($(e2e_now_ms) - t0)) ms"

  # The record: an auto line and a verify line for each row with a target on
  # each channel and bandwidth, every search ended at its target and every
  # check passed.
  log=$(ls "$E2E_DIR"/work/records/*.log)
  [ "$(grep -c '  auto       ' "$log")" = "$WHOLE_ROWS" ] || fail "not $WHOLE_ROWS auto lines: $(grep '  auto  ' "$log")"
  [ "$(grep -c '  verify     ' "$log")" = "$WHOLE_ROWS" ] || fail "not $WHOLE_ROWS verify lines: $(grep '  verify  ' "$log")"
  grep '  auto       ' "$log" | grep -E 'not reached|stopped|skipped|refused' && fail "an auto line that did not reach its target"
  grep '  verify     ' "$log" | grep -v ', pass$' && fail "a verify line that does not pass"

  keys M-f x
  wait_for "Quit and Save data to Radio?"
  keys Enter
  [ "$(exit_status 30)" = 0 ] || fail "exit status"
  echo "unit $seed: aligned and verified in $(($(e2e_now_ms) - t0)) ms"
  echo "PASS"
}
