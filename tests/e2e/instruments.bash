# Helpers for the end-to-end tests of a bench's instruments; source it after
# lib.bash.

# monitor_open: the test's own connection to the simulator's monitor
# ($MONITOR), on fd 3, beside TALVO's.
monitor_open() { exec 3<>"/dev/tcp/127.0.0.1/${MONITOR##*:}"; }

# scpi LINE: sends LINE on fd 3, prints its one-line reply.
scpi() {
  local reply
  printf '%s\n' "$1" >&3
  IFS= read -r -t 3 reply <&3 || fail "no reply from the monitor to: $1"
  printf '%s\n' "${reply%$'\r'}"
}

# fresh QUERY: the monitor's reply to QUERY once it is not stale (a reading
# within the settling time of a step puts -230 on the error queue).  The
# queue, one for every connection, is emptied first: ask only while TALVO
# does not.
fresh() {
  local r i
  for ((i = 0; i < 40; i++)); do
    r=$(scpi "*CLS;$1;SYST:ERR?")
    case $r in
      *';0,"No error"') echo "${r%;0,\"No error\"}"; return 0 ;;
      *';-230,'*) sleep 0.05 ;;
      *) fail "the monitor's reply to $1: $r" ;;
    esac
  done
  fail "every reply to $1 stale for 2 s"
}

# within X LO HI: whether LO <= X <= HI.
within() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x >= lo && x <= hi) }'; }

# value_of LABEL: the value the open screen's row LABEL shows.
value_of() { screen | sed -n "s/.*$1  *\([0-9][0-9]*\).*/\1/p" | head -1; }
