#!/usr/bin/env bash
# After a value went to the radio, a band step, Files/Open and a changed
# configuration each ask "Discard changes not stored in the radio?" first.
# No leaves the band, the file, the values and the radio as they were; Yes
# goes on as without the question.  With nothing changed nothing is asked.
source "$(dirname "$0")/lib.bash"

QUESTION="Discard changes not stored in the radio?"
cfg="$E2E_DIR/work/TALVO.CFG"
# COM1 and COM2 (ttyS0, ttyS1 of a scratch device directory) both lead to
# the simulated radio, so that a COM port change is a change of line.
com_port_links
e2e_sim_log sim.log --announce-delay 300
e2e_start
connect 3   # VHF C: Files/Open sends its test frequencies again, so "nothing sent" means something
row 5 | grep -q "VHF_C.DEF" || fail "band file: $(row 5)"
cp "$cfg" "$E2E_DIR/before.cfg"

# tx_power_step: Advanced, TX Power, Page Up on "High Power", leave.
tx_power_step() {
  log_mark
  keys M-a Enter
  wait_for "High Power"
  wait_acked 1
  log_mark
  keys PPage
  wait_acked 1
  frames_since | grep -q "^C4 00 03 01 " || fail "no TX power frame: $(frames_since | tr '\n' '|')"
  keys Escape
  wait_gone "High Power"
}

# The three actions, each up to the question.
band_step() { keys Space; }
open_file() { keys M-f Enter; }
com2() {
  keys F10 Down Down Enter
  wait_for "Configuration"
  keys Down Enter
  wait_for "COM Port  COM2"
  keys Escape
}

# declined ACTION: the action, the question, No: nothing changed.
declined() {
  main_panel >"$E2E_DIR/panel.before"
  log_mark
  "$1"
  wait_for "$QUESTION"
  keys Escape
  wait_gone "$QUESTION"
  sleep 0.5   # room for a frame that must not come
  main_panel >"$E2E_DIR/panel.after"
  cmp -s "$E2E_DIR/panel.before" "$E2E_DIR/panel.after" ||
    fail "$1, No: the main screen changed: $(diff "$E2E_DIR/panel.before" "$E2E_DIR/panel.after")"
  [ -z "$(frames_since)" ] || fail "$1, No: sent $(frames_since | tr '\n' '|')"
  cmp -s "$cfg" "$E2E_DIR/before.cfg" || fail "$1, No: TALVO.CFG changed"
}

tx_power_step
main_panel >"$E2E_DIR/panel.stepped"
declined band_step
# The question stands where the quit question does: its box at row 8, column 25.
keys Space
wait_for "$QUESTION"
row 9 | grep -q "^                         │ $QUESTION │" || fail "the question's place: $(row 9)"
keys Escape
wait_gone "$QUESTION"
declined open_file
screen | grep -qF "<Name>" && fail "No opened the file dialog"
declined com2
row 6 | grep -q "COM Port    COM1" || fail "COM port after No: $(row 6)"
screen | grep -qF "Freq. Band" && fail "No restarted the cycle"

# The change is still there: EXit asks to store it (declined here).
keys F10 Up Enter
wait_for "Quit and Save data to Radio?"
keys Escape
wait_gone "Quit and Save data to Radio?"

# Yes to the band step reads the next band's defaults (UHF A) and sends nothing.
log_mark
band_step
wait_for "$QUESTION"
keys Enter
wait_gone "$QUESTION"
wait_for "Freq Band: UHF A"
row 5 | grep -q "File        UHF_A.DEF .*Freq Mid   430.0MHz" || fail "after Yes: $(row 5)"
sleep 0.5
[ -z "$(frames_since)" ] || fail "the band step sent: $(frames_since | tr '\n' '|')"
# Nothing changed now: the next step asks nothing.
band_step
wait_for "Freq Band: UHF D"
screen | grep -qF "$QUESTION" && fail "asked with nothing changed"

# Yes to Files/Open: the dialog; the chosen file is of another band, which is
# asked too; then it is read, and the record says what happened in order.
cp "$(dirname "$0")/../../data/VHF_A.DEF" "$E2E_DIR/work/other.def"
tx_power_step
open_file
wait_for "$QUESTION"
keys Enter
wait_for "<Name>"
name_field other.def
keys Enter
wait_gone "<Name>"
wait_for "The file is for VHF A; the band now is UHF D."
keys Enter
wait_for "Freq Band: VHF A"
row 5 | grep -q "File        other.def" || fail "after Open: $(row 5)"
rec="$E2E_DIR/work/records/QM440001.log"
[ "$(tail -3 "$rec" | cut -c22-)" = "opened     $E2E_DIR/work/other.def
band       VHF A, file $E2E_DIR/work/other.def
discarded  changes not stored in the radio" ] || fail "the record after Open: $(tail -3 "$rec")"

# Yes to the changed configuration: TALVO.CFG takes COM2 and the cycle starts over.
tx_power_step
com2
wait_for "$QUESTION"
keys Enter
wait_for "Freq. Band" 10
[ "$(od -An -tu1 -j62 -N2 "$cfg" | tr -s ' ')" = " 1 0" ] || fail "bytes 62-63: $(od -An -tu1 -j62 -N2 "$cfg")"
keys Escape
[ "$(exit_status 5)" = 0 ] || fail "exit status"
tty_restored || fail "the terminal was not restored"
echo "discard questions: ok"
