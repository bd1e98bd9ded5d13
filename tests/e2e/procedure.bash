# shellcheck shell=bash
# The whole radio from the main screen: F6 aligns every point of the shipped
# procedure (the three test channels, both bandwidths, transmitter before
# receiver), F7 verifies them, each run ending with its certificate, and the
# panel's channel and bandwidth are those before the run.
#
# Sourced by one script a unit (procedure_<seed>.sh) and by the script of
# a run stopped in its middle.
source "$(dirname "${BASH_SOURCE[0]}")/whole_radio.bash"

PROCEDURE_POINTS=44

# procedure_done: answers PTT; whether the box of the run's end is up.
procedure_done() {
  answer_ptt
  box_lines | grep -q "^   Press any key$"
}

# procedure_end: the box of the run's end (kept in END_BOX) taken away with a
# key; the message line keeps its first line.
procedure_end() {
  END_BOX=$(box_lines)
  keys Space
  wait_gone "Press any key"
  [ "$(msg_line)" = "$(head -1 <<<"$END_BOX")" ] || fail "after the box: $(msg_line)
$END_BOX"
}

# procedure_run KEY SECONDS: KEY on the main screen and the run to its end.
procedure_run() {
  local t0
  t0=$(e2e_now_ms)
  keys "$1"
  poll_until "$2" procedure_done || fail "$1: the run did not end in $2 s: $(msg_line)"
  procedure_end
  echo "$1: $(msg_line) after $(($(e2e_now_ms) - t0)) ms"
}

# procedure_setup SEED: the simulator with its monitor for unit SEED, talvo
# on UHF D, the FSK rate 1200 chosen on TX Deviation (Off sends nothing).
procedure_setup() {
  whole_bench "$1"
  open_on "TX Deviation" "M-a Down Enter" "DTMF Deviation"
  choose_fsk_rate
  close_screen "DTMF Deviation" 2
}

# certificate KIND: the newest certificate's JSON.
certificate() { ls -t "$E2E_DIR"/work/records/QM440001-*.json | head -1; }

procedure_whole_radio() {
  local seed=$1 t0 json before
  t0=$(e2e_now_ms)
  procedure_setup "$seed"
  before=$(row 17)
  procedure_run F6 400
  [ "$(msg_line)" = "Aligned: $PROCEDURE_POINTS of $PROCEDURE_POINTS points pass" ] || fail "F6: $END_BOX"
  grep -q "^Certificate: QM440001-[0-9]\{8\}-[0-9]\{6\}.html and .json$" <<<"$END_BOX" ||
    fail "the box does not name the certificate: $END_BOX"
  [ "$(row 17)" = "$before" ] || fail "the panel's channel after the run: $(row 17)"
  row_has 19 "Bandwidth: Wide" || fail "the panel's bandwidth after the run: $(row 19)"
  json=$(certificate)
  grep -q '"result": "pass"' "$json" || fail "the certificate: $(head -20 "$json")"
  [ -f "${json%.json}.html" ] || fail "no HTML beside $json"
  echo "unit $seed: F6 after $(($(e2e_now_ms) - t0)) ms"
  sleep 1  # the next certificate's name is of another second
  procedure_run F7 400
  [ "$(msg_line)" = "Verified: $PROCEDURE_POINTS of $PROCEDURE_POINTS points pass" ] || fail "F7: $END_BOX"
  echo "unit $seed: F7 after $(($(e2e_now_ms) - t0)) ms"
  keys M-f x
  wait_for "Quit and Save data to Radio?"
  keys Enter
  [ "$(exit_status 30)" = 0 ] || fail "exit status"
  echo "PASS"
}
