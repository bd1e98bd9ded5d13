#!/usr/bin/env bash
# Files/Save ended by SIGTERM at a random moment, 50 times over an existing
# job.adj: never a temporary file (.job.adj.XXXXXX) left, job.adj either the
# old file whole or the new one complete.  Under strace each fsync takes
# 200 ms longer, so that many of the signals land while the temporary file
# is there; the drill counts them.  Then a save killed with SIGKILL leaves
# its temporary file, and the next save into the directory removes it and
# nothing else.
source "$(dirname "$0")/lib.bash"

WORK="$E2E_DIR/work"
TRIES=${TRIES:-50}
REAL_TALVO=$TALVO
SLOW=0
if strace -f -qq -o /dev/null true 2>/dev/null; then
  SLOW=1
  TALVO="$E2E_DIR/slow-talvo"
  cat >"$TALVO" <<EOF
#!/bin/sh
exec strace -f -qq -o "$E2E_DIR/strace.log" -e trace=fsync,rename,unlink -e inject=fsync:delay_enter=200000 '$REAL_TALVO' "\$@"
EOF
  chmod +x "$TALVO"
fi

# the_talvo: the pid of this drill's talvo (under strace, the tracer's child).
the_talvo() {
  local pane parent
  pane=$(tmux display-message -p -t "$SESSION" '#{pane_pid}' 2>/dev/null || true)
  [ -n "$pane" ] || return 0
  parent=$pane
  if [ "$SLOW" = 1 ]; then parent=$(pgrep -P "$pane" -x strace | head -1 || true); fi
  [ -n "$parent" ] && pgrep -P "$parent" -f "^$REAL_TALVO" | head -1 || true
}

# main_screen: talvo started and the band chosen; the radio, still in
# alignment mode from the last try, does not announce itself again: the
# connection prompt left with Esc and the quit declined; the main screen.
main_screen() {
  e2e_restart "-d$E2E_DIR/radio"
  wait_for "Freq. Band"
  keys Enter
  wait_for "Press <ESC> to Exit"
  keys Escape
  wait_for "Do you want to Quit alignment?"
  keys n
  wait_for "<Space> for change Test Parameters"
}

# save_over_job: Files/Save as job, the overwrite confirmed.
save_over_job() {
  save_as job
  wait_for "<job.adj> exists! Overwrite?"
  keys Enter
}

temps() { find "$WORK" -maxdepth 1 -name '.job.adj.*' | sort; }

mkdir -p "$WORK"
printf 'the old file\n' >"$WORK/job.adj"
cp "$WORK/job.adj" "$E2E_DIR/old"

# The new file, from a save left to finish, by talvo alone: its first start
# writes TALVO.CFG, and strace may stumble over a signal (the terminal's
# SIGWINCH) that comes while it holds an fsync back.
SLOW_TALVO=$TALVO
TALVO=$REAL_TALVO
e2e_sim_log sim.log --announce-delay 100
e2e_start "-d$E2E_DIR/radio"
connect 0
save_over_job
wait_for "Saved OK" 10
wait_gone "Saved OK" 5
cp "$WORK/job.adj" "$E2E_DIR/new"
TALVO=$SLOW_TALVO
head -1 "$E2E_DIR/new" | grep -q '^b411,' || fail "the save wrote: $(head -2 "$E2E_DIR/new")"

in_window=0 old=0 new=0
for ((i = 1; i <= TRIES; i++)); do
  cp "$E2E_DIR/old" "$WORK/job.adj"
  main_screen
  pid=$(the_talvo)
  [ -n "$pid" ] || fail "try $i: no talvo"
  save_over_job
  sleep "0.$(printf %03d $((RANDOM % 600)))"
  kill -TERM "$pid" 2>/dev/null || true
  wait_pid_gone "$pid" 10
  [ -z "$(temps)" ] || fail "try $i: a temporary file was left: $(temps)"
  if cmp -s "$WORK/job.adj" "$E2E_DIR/old"; then
    old=$((old + 1))
  elif cmp -s "$WORK/job.adj" "$E2E_DIR/new"; then
    new=$((new + 1))
  else
    fail "try $i: job.adj is neither the old file nor the new one: $(head -3 "$WORK/job.adj")"
  fi
  # The handler's unlink of the temporary file: the signal came while it was there.
  if [ "$SLOW" = 1 ] && grep -q 'unlink(".*/\.job\.adj\.' "$E2E_DIR/strace.log" 2>/dev/null; then
    in_window=$((in_window + 1))
  fi
done
echo "SIGTERM in $TRIES saves: old file kept $old times, new file complete $new times," \
  "the temporary file there and removed $in_window times"
if [ "$SLOW" = 1 ]; then
  [ "$in_window" -ge 5 ] || fail "only $in_window of $TRIES signals came while the temporary file was there"
else
  echo "(strace cannot trace here: the moments are not slowed, the window is hit by chance)"
fi

# SIGKILL while the temporary file is there: no last words, the file stays.
if [ "$SLOW" = 1 ]; then
  cp "$E2E_DIR/old" "$WORK/job.adj"
  printf 'keep me\n' >"$WORK/.notes.txt.a1b2c3"
  main_screen
  pid=$(the_talvo)
  save_over_job
  for ((n = 0; n < 100; n++)); do [ -n "$(temps)" ] && break; sleep 0.01; done
  [ -n "$(temps)" ] || fail "no temporary file seen during the save"
  kill -KILL "$pid"
  wait_pid_gone "$pid" 10
  [ -n "$(temps)" ] || fail "the killed save left no temporary file to clear"
  cmp -s "$WORK/job.adj" "$E2E_DIR/old" || fail "the killed save changed job.adj"

  # The next save into the directory, another file: the left one goes.
  main_screen
  save_as other
  wait_for "Saved OK" 10
  [ -z "$(temps)" ] || fail "the next save left the killed one's temporary file: $(temps)"
  [ -f "$WORK/.notes.txt.a1b2c3" ] || fail "the next save removed a file of another kind"
  cmp -s "$WORK/other.adj" "$E2E_DIR/new" || fail "other.adj is not the saved data"
fi
echo "save signals drill: ok"
