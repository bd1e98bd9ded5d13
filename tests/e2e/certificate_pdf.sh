#!/usr/bin/env bash
# The certificate's page in a browser: a record of a 50-point alignment,
# written here, gives with talvo -p an HTML page that Chromium prints to a
# PDF of two A4 pages (25 points a page) holding the serial, the result and
# every row, and shows as a screenshot (kept with E2E_KEEP=1 for a look).
# Chromium's noise goes to chromium.log in the test's directory.
source "$(dirname "$0")/lib.bash"
WORK=$E2E_DIR/work
mkdir -p "$WORK/records"
command -v chromium >/dev/null || fail "no chromium (scripts/deps installs it)"
command -v pdfinfo >/dev/null || fail "no pdfinfo (poppler-utils; scripts/deps installs it)"

# The record: a start line, the run's begin line, 50 points, its end line.
{
  echo "2027-01-05 09:58:12  start      QM440077, band UHF D, file UHF_D.DEF, device /dev/ttyUSB0"
  printf '2027-01-05 10:00:00  procedure  align, 50 points, by Sim  {"serial":"QM440077","band":"UHF D","kind":"align",'
  printf '"started":"2027-01-05T10:00:00+01:00","workshop":"Funk & Co <Nord>","technician":"A. Jensen",'
  printf '"instruments":[{"address":"tcp:127.0.0.1:5025","identity":"QM,SIM4400,0001,1.0","profile":"Sim"}],"planned":50}\n'
  for ((i = 1; i <= 50; i++)); do
    value=$((120 + i % 17))
    printf '2027-01-05 10:%02d:%02d  point      %d of 50: TX Power, Point %02d, High, Wide, pass  ' $((i / 2)) $((i % 2 * 30)) $i $i
    printf '{"screen":"power","row":"Point %02d","channel":"High","bandwidth":"Wide","frequency_mhz":440.1,' $i
    printf '"measure":"power","unit":"W","target":50,"tolerance":1,"value_before":%d,"value_after":%d,' $((value - 3)) $value
    printf '"reading_before":47.1,"reading_after":50.%d,"steps":3,"result":"pass",' $((i % 10))
    printf '"readings":[[%d,47.1],[%d,48.9],[%d,49.6],[%d,50.%d]]}\n' $((value - 3)) $((value - 2)) $((value - 1)) $value $((i % 10))
  done
  echo '2027-01-05 10:25:10  procedure  done, 50 of 50 pass  {"ended":"2027-01-05T10:25:10+01:00","result":"pass"}'
} >"$WORK/records/QM440077.log"

rc=0
(cd "$WORK" && timeout 20 "$TALVO" -pQM440077 </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err") || rc=$?
[ "$rc" = 0 ] || fail "talvo -p ended with $rc: $(cat "$E2E_DIR/err")"
HTML=$(cat "$E2E_DIR/out")
[ "$HTML" = "$WORK/records/QM440077-20270105-100000.html" ] || fail "talvo -p printed: $HTML"

# chromium_run ARGS...: one headless Chromium of its own, bounded in time.
chromium_run() {
  timeout 90 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$E2E_DIR/chromium-profile" \
    --no-first-run --no-default-browser-check "$@" "file://$HTML" >>"$E2E_DIR/chromium.log" 2>&1
}
chromium_run --print-to-pdf="$E2E_DIR/c.pdf" --no-pdf-header-footer || fail "chromium could not print (chromium.log)"
[ -s "$E2E_DIR/c.pdf" ] || fail "chromium wrote no PDF"
chromium_run --screenshot="$E2E_DIR/c.png" --window-size=1000,1400 || fail "chromium took no screenshot"
[ -s "$E2E_DIR/c.png" ] || fail "chromium wrote no screenshot"

timeout 20 pdfinfo "$E2E_DIR/c.pdf" >"$E2E_DIR/pdfinfo.txt" || fail "pdfinfo could not read the PDF"
grep -Eq '^Pages: +2$' "$E2E_DIR/pdfinfo.txt" || fail "not 2 pages: $(grep Pages "$E2E_DIR/pdfinfo.txt")"
# A4 is 595 x 842 points, as poppler names it.
grep -Eq '^Page size: +59[45]\.[0-9]+ x 84[12]\.[0-9]+ pts \(A4\)' "$E2E_DIR/pdfinfo.txt" ||
  fail "not A4: $(grep 'Page size' "$E2E_DIR/pdfinfo.txt")"

timeout 20 pdftotext -layout "$E2E_DIR/c.pdf" "$E2E_DIR/c.txt" || fail "pdftotext could not read the PDF"
timeout 20 pdftotext -f 2 -l 2 -layout "$E2E_DIR/c.pdf" "$E2E_DIR/page2.txt" || fail "pdftotext: no page 2"
for text in "Alignment certificate" "QM440077" "Result: pass" "50 of 50 points pass" "Funk & Co <Nord>" \
  "QM,SIM4400,0001,1.0" "50.0 ± 1.0 W"; do
  grep -qF -- "$text" "$E2E_DIR/c.txt" || fail "the PDF does not hold \"$text\""
done
# Every row once, in its order, 25 on each page, under the table's head.
rows=$(grep -Eo 'Point [0-9]{2}' "$E2E_DIR/c.txt" | tr '\n' ' ')
[ "$rows" = "$(for ((i = 1; i <= 50; i++)); do printf 'Point %02d ' $i; done)" ] || fail "the PDF's rows: $rows"
grep -Eq '^ *1 +TX Power +Point 01 +High +Wide +440\.1000 MHz +50\.0 ± 1\.0 W +50\.1 W +118 → 121 +3 +pass' \
  "$E2E_DIR/c.txt" || fail "row 1 reads: $(grep -F 'Point 01' "$E2E_DIR/c.txt")"
[ "$(grep -c 'Point ' "$E2E_DIR/page2.txt")" = 25 ] || fail "page 2 does not hold 25 rows"
grep -q 'Point 26' "$E2E_DIR/page2.txt" || fail "page 2 does not begin at row 26"
grep -Eq 'No\. +Screen +Row' "$E2E_DIR/page2.txt" || fail "page 2 has no table head"
echo "certificate pdf: ok"
