#!/usr/bin/env bash
# talvo -p<serial>[,<n>] without a terminal: the certificate of a run in a
# radio's record written again beside the record, its JSON byte for byte the
# golden file's, its HTML file's path on standard output; no record, no run
# and no such run said on standard error with status 1, and a certificate
# that cannot be written leaves nothing behind.
source "$(dirname "$0")/lib.bash"
DATA=$(cd "$(dirname "$0")/../data" && pwd)
WORK=$E2E_DIR/work
mkdir -p "$WORK/records"
cp "$DATA/certificate_QM440001.log" "$WORK/records/QM440001.log"

# reprint ARG: talvo -pARG in the work directory; its status in $rc.
reprint() {
  rc=0
  (cd "$WORK" && timeout 20 "$TALVO" "-p$1" </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err") || rc=$?
}

reprint QM440001
[ "$rc" = 0 ] || fail "talvo -p ended with $rc: $(cat "$E2E_DIR/err")"
[ "$(cat "$E2E_DIR/out")" = "$WORK/records/QM440001-20270105-101000.html" ] || fail "talvo -p printed: $(cat "$E2E_DIR/out")"
[ ! -s "$E2E_DIR/err" ] || fail "talvo -p said: $(cat "$E2E_DIR/err")"
cmp "$WORK/records/QM440001-20270105-101000.json" "$DATA/certificate_QM440001-20270105-101000.json" ||
  fail "the last run's JSON is not the golden file's"
grep -q "<h1>Verification certificate</h1>" "$WORK/records/QM440001-20270105-101000.html" || fail "no title in the page"

reprint QM440001,1
[ "$rc" = 0 ] || fail "talvo -p,1 ended with $rc: $(cat "$E2E_DIR/err")"
cmp "$WORK/records/QM440001-20270105-100000.json" "$DATA/certificate_QM440001-20270105-100000.json" ||
  fail "the run before the last: its JSON is not the golden file's"

# expect_refused ARG TEXT: status 1, TEXT on standard error, nothing on standard output.
expect_refused() {
  reprint "$1"
  [ "$rc" = 1 ] || fail "talvo -p$1 ended with $rc"
  grep -qF "$2" "$E2E_DIR/err" || fail "talvo -p$1 said: $(cat "$E2E_DIR/err")"
  [ ! -s "$E2E_DIR/out" ] || fail "talvo -p$1 printed: $(cat "$E2E_DIR/out")"
}
expect_refused QM449999 "talvo: no record of radio QM449999 in $WORK/records"
expect_refused QM440001,2 "holds 2 procedure runs: -pQM440001,0 (the last) to -pQM440001,1"
printf '2027-01-05 09:58:12  start      QM440002, band UHF D\n' >"$WORK/records/QM440002.log"
expect_refused QM440002 "the record of radio QM440002 holds no procedure run"

# A folder of the page's name: the page cannot be written, and the JSON
# written before it goes too.
rm "$WORK/records/"QM440001-*
mkdir "$WORK/records/QM440001-20270105-101000.html"
expect_refused QM440001 "cannot write $WORK/records/QM440001-20270105-101000.html: Is a directory"
[ "$(cd "$WORK/records" && ls -A | tr '\n' ' ')" = "QM440001-20270105-101000.html QM440001.log QM440002.log " ] ||
  fail "left behind: $(ls -A "$WORK/records")"
echo "certificate reprint: ok"
