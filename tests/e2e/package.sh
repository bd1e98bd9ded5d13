#!/usr/bin/env bash
# cpack makes talvo_<version>_<arch>.deb from the build tree: both programs,
# the band default files, the instrument profile, the targets and the manual
# pages under /usr, its libraries declared; extracted into a scratch root, its
# talvo shows the usage and reads the packaged band files.
source "$(dirname "$0")/lib.bash"

out="$E2E_DIR/pkg"
cpack --config "$BUILD/CPackConfig.cmake" -B "$out" >"$E2E_DIR/cpack.log" 2>&1 ||
  fail "cpack: $(tail -5 "$E2E_DIR/cpack.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
deb="$out/talvo_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$out")"

dpkg-deb -c "$deb" | awk '{ print $NF }' >"$E2E_DIR/contents"
for f in usr/bin/talvo usr/bin/qm4400-sim usr/share/man/man1/talvo.1 usr/share/man/man1/qm4400-sim.1 \
         usr/share/talvo/LVHF_A.DEF usr/share/talvo/LVHF_B.DEF usr/share/talvo/VHF_A.DEF \
         usr/share/talvo/VHF_C.DEF usr/share/talvo/UHF_A.DEF usr/share/talvo/UHF_D.DEF \
         usr/share/talvo/UHF_F.DEF \
         usr/share/talvo/targets.txt usr/share/talvo/instruments/qm4400-sim.ins; do
  grep -qx "\./$f" "$E2E_DIR/contents" || fail "not in the package: $f"
done
grep -q "talvo_tests\|talvo_bench" "$E2E_DIR/contents" && fail "the package holds a test program"
[ "$(dpkg-deb -f "$deb" Package)" = talvo ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libncursesw6; do
  echo "$depends" | grep -q "\b$lib\b" || fail "Depends lacks $lib: $depends"
done

root="$E2E_DIR/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
TALVO="$root/usr/bin/talvo"
SIM="$root/usr/bin/qm4400-sim"

# The usage box, and the usage left on the terminal.
e2e_start -h
wait_for "talvo [-h/?] [-c<n>]"
keys Space
[ "$(exit_status)" = 1 ] || fail "-h: exit status"
screen | grep -qF "man talvo" || fail "-h: no usage left on the terminal"
tmux kill-server 2>/dev/null || true

# The packaged band default files are the ones talvo reads.
band_file_read_from "$root/usr/share/talvo"
echo "package: ok"
