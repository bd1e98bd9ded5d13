#!/usr/bin/env bash
# cmake --install puts talvo, qm4400-sim, the band files and the manual pages
# under the prefix, and the installed talvo reads its band files from there.
source "$(dirname "$0")/lib.bash"

src=$(cd "$(dirname "$0")/../.." && pwd)
prefix="$E2E_DIR/prefix"
cmake --install "$BUILD" --prefix "$prefix" >/dev/null || fail "cmake --install"
for f in bin/talvo bin/qm4400-sim share/man/man1/talvo.1 share/man/man1/qm4400-sim.1 \
         share/talvo/LVHF_A.DEF share/talvo/LVHF_B.DEF share/talvo/VHF_A.DEF share/talvo/VHF_C.DEF \
         share/talvo/UHF_A.DEF share/talvo/UHF_D.DEF share/talvo/UHF_F.DEF; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
grep -q "dialout" "$prefix/share/man/man1/talvo.1" || fail "the manual page says nothing of the dialout group"
grep -q -- "-d" "$prefix/share/man/man1/talvo.1" || fail "the manual page says nothing of -d"

# Mark the installed Low VHF A file (middle frequency 34.0 MHz) to see it is the one read.
sed -i 's/^b412,.*/b412,0206cc80/' "$prefix/share/talvo/LVHF_A.DEF"
TALVO="$prefix/bin/talvo"
SIM="$prefix/bin/qm4400-sim"
e2e_sim --announce-delay 300
e2e_start "-d$E2E_DIR/radio"
wait_for "Freq. Band"
keys Enter
wait_for "QM-4400 Alignment Software -- v 1.30" 15
row 5 | grep -q "LVHF_A.DEF" || fail "file name: $(row 5)"
row 5 | grep -q "Freq Mid   34.0 MHz" || fail "the installed band file was not read: $(row 5)"
keys F10 Up Enter
[ "$(exit_status)" = 0 ] || fail "exit status"
echo "install: ok"
