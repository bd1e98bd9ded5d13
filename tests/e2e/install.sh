#!/usr/bin/env bash
# cmake --install puts talvo, qm4400-sim, the band files, the instrument profile,
# the targets and the manual pages under the prefix, and the installed talvo
# reads its band files from there.
source "$(dirname "$0")/lib.bash"

src=$(cd "$(dirname "$0")/../.." && pwd)
prefix="$E2E_DIR/prefix"
cmake --install "$BUILD" --prefix "$prefix" >/dev/null || fail "cmake --install"
for f in bin/talvo bin/qm4400-sim share/man/man1/talvo.1 share/man/man1/qm4400-sim.1 \
         share/talvo/LVHF_A.DEF share/talvo/LVHF_B.DEF share/talvo/VHF_A.DEF share/talvo/VHF_C.DEF \
         share/talvo/UHF_A.DEF share/talvo/UHF_D.DEF share/talvo/UHF_F.DEF \
         share/talvo/targets.txt share/talvo/instruments/qm4400-sim.ins; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
grep -q "dialout" "$prefix/share/man/man1/talvo.1" || fail "the manual page says nothing of the dialout group"
grep -q -- "-d" "$prefix/share/man/man1/talvo.1" || fail "the manual page says nothing of -d"

TALVO="$prefix/bin/talvo"
SIM="$prefix/bin/qm4400-sim"
# The installed band default files are the ones talvo reads.
band_file_read_from "$prefix/share/talvo"
echo "install: ok"
