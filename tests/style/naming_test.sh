#!/usr/bin/env bash
# scripts/naming, on a copy of the tree in a git repository of its own with
# the build's compile commands: a new name that breaks the rule on a line a
# change adds is refused, with its kind and the name it should have; the
# same thing well named passes; an older name keeps its place on a changed
# line and lines left alone are not looked at; and the change is taken
# against the last landed commit, on a branch and on main after the merge.
#
#   naming_test.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
src=$(cd "${1:?source directory}" && pwd)
build=$(cd "${2:?build directory}" && pwd)
command -v clang-tidy-diff >/dev/null || { echo "FAIL: clang-tidy-diff is missing (scripts/deps installs clang-tidy)"; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "FAIL: no $build/compile_commands.json"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
t=$tmp/tree
mkdir -p "$t/scripts" "$t/tests" "$t/build"
cp -r "$src/src" "$t/src"
cp "$src/scripts/naming" "$t/scripts/"
cp "$src/.clang-tidy" "$t/"
cp "$src/tests/.clang-tidy" "$t/tests/"
# The build's own commands, for the files of the copy.
python3 - "$build/compile_commands.json" "$t/build/compile_commands.json" "$build" "$t/build" "$src" "$t" <<'EOF'
import sys
text = open(sys.argv[1]).read().replace(sys.argv[3], sys.argv[4]).replace(sys.argv[5], sys.argv[6])
open(sys.argv[2], "w").write(text)
EOF

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
g() { git -C "$t" -c user.name=test -c user.email=test@localhost -c commit.gpgsign=false "$@"; }
# naming: runs the check in the copy; its output in $out, its status in $rc.
naming() { rc=0; out=$("$t/scripts/naming" "$t/build" 2>&1) || rc=$?; }

# What has landed: a probe of the instrument layer, written before the rule,
# with an old-style name in its source and its header.  The lines of a
# change go at the end of a file.
probe=src/instrument/naming_probe
cat >"$t/$probe.h" <<'EOF'
#pragma once
#include "pc/pc.h"
namespace instrument {
int oldStyle();
}  // namespace instrument
EOF
cat >"$t/$probe.cpp" <<'EOF'
#include "instrument/naming_probe.h"
namespace instrument {
int oldStyle() { return 1; }
}  // namespace instrument
EOF
fixture=tests/naming_probe_test.cpp
echo "#include <gtest/gtest.h>" >"$t/$fixture"
g init -q -b main
g add -A
g commit -qm landed
g checkout -qb change

naming
[ "$rc" = 0 ] || fail "no change: status $rc: $out"
grep -q "no C++ lines added" <<<"$out" || fail "no change: $out"

# Each case: the file, a line a change adds, and the finding expected, or ""
# for a line that keeps the rule.
cases=(
  "$probe.cpp|int badlyNamed() { return 2; }|function 'badlyNamed'"
  "$probe.cpp|int well_named() { return 2; }|"
  "$probe.cpp|constexpr int maxTries = 3;|global constant 'maxTries'"
  "$probe.cpp|constexpr int kMaxTries = 3;|"
  "$probe.cpp|int readingCount = 0;|variable 'readingCount'"
  "$probe.cpp|int reading_count = 0;|"
  "$probe.cpp|class sample_reader {};|class 'sample_reader'"
  "$probe.cpp|class SampleReader {};|"
  "$probe.cpp|struct Reading { int rawValue; };|public member 'rawValue'"
  "$probe.cpp|struct Reading { int raw_value; };|"
  "$probe.cpp|class Meter { int count; };|private member 'count'"
  "$probe.cpp|class Meter { int count_; };|"
  "$probe.cpp|class Base { protected: int shared; };|protected member 'shared'"
  "$probe.cpp|class Base { protected: int shared_; };|"
  "$probe.cpp|enum class Range { low, kHigh };|enum constant 'low'"
  "$probe.cpp|enum class Range { kLow, kHigh };|"
  "$probe.cpp|void set_level(int newLevel) { (void)newLevel; }|parameter 'newLevel'"
  "$probe.cpp|void set_level(int new_level) { (void)new_level; }|"
  "$probe.cpp|int twice(int x) { static const int factor = 2; return x * factor; }|static constant 'factor'"
  "$probe.cpp|int twice(int x) { const int factor = 2; return x * factor; }|"
  "$probe.cpp|namespace BenchTools { int one(); }|namespace 'BenchTools'"
  "$probe.cpp|namespace bench_tools { int one(); }|"
  "$probe.h|int headerName();|function 'headerName'"
  "$probe.h|int header_name();|"
  "src/instrument/naming_new.cpp|int freshName() { return 3; }|function 'freshName'"
  # An older name on a changed line stays: a declaration given a parameter,
  # or moved to another file; a new name beside it is judged.
  "$probe.cpp|int oldStyle(int extra) { return extra; }|"
  "$probe.cpp|int oldStyle(long extraCount) { return extraCount > 0; }|parameter 'extraCount'"
  "src/instrument/naming_moved.h|int oldStyle(char moved);|"
  "src/instrument/naming_new.cpp|int fresh_name() { return 3; }|"
  # A test fixture's members are named as variables; the rest keeps the rule.
  "$fixture|class Probe : public ::testing::Test { protected: int shared = 0; };|"
  "$fixture|class Probe : public ::testing::Test { protected: int sharedCount = 0; };|protected member 'sharedCount'"
)

# plant good|bad: the working tree as the branch has it, with the lines of
# the good cases or of the bad ones added (a new file is left untracked).
bad_names=()
plant() {
  g checkout -q -- .
  g clean -qfd
  bad_names=()
  local c file line want
  for c in "${cases[@]}"; do
    IFS='|' read -r file line want <<<"$c"
    if [ "$1" = good ] && [ -z "$want" ]; then
      printf '%s\n' "$line" >>"$t/$file"
    elif [ "$1" = bad ] && [ -n "$want" ]; then
      printf '%s\n' "$line" >>"$t/$file"
      bad_names+=("$want")
    fi
  done
}
# refused WHAT: the last run refused the change, naming each bad name once
# with its kind, and nothing else (not the older name beside them).
refused() {
  local want
  [ "$rc" = 1 ] || { fail "$1: status $rc, not refused: $out"; return; }
  for want in "${bad_names[@]}"; do
    grep -q "invalid case style for $want \[readability-identifier-naming\]" <<<"$out" ||
      fail "$1: no finding for $want: $out"
  done
  [ "$(grep -c "\[readability-identifier-naming\]" <<<"$out")" = "${#bad_names[@]}" ] ||
    fail "$1: findings other than the ${#bad_names[@]} planted: $out"
  grep -q "${#bad_names[@]} new name(s) break the naming rule" <<<"$out" || fail "$1: no count: $out"
}

plant good
naming
[ "$rc" = 0 ] || fail "well named lines refused: status $rc: $out"
grep -q "2 older name(s) kept" <<<"$out" || fail "the older names are not said to be kept: $out"
plant bad
naming
refused "badly named lines"
grep -q "badly_named" <<<"$out" || fail "the name it should have is not shown: $out"

# A changed file that clang cannot read is no pass.
plant good
echo '#include "instrument/no_such_header.h"' >>"$t/src/instrument/naming_new.cpp"
naming
[ "$rc" = 2 ] || fail "an unreadable file: status $rc: $out"
grep -q "could not read every changed file" <<<"$out" || fail "an unreadable file: $out"

# Against the last landed commit: a change committed on its branch is taken
# against where it left main, and on main, once merged, against the commit
# before the merge.
plant bad
g add -A
g commit -qm "bad names"
g commit -q --allow-empty -m "a later commit of the branch"
naming
refused "a committed branch"
g checkout -q main
g merge -q --no-ff -m merge change
naming
refused "main after the merge"
g commit -q --allow-empty -m "landed since"
naming
[ "$rc" = 0 ] || fail "main, a commit after the merge: status $rc: $out"

[ "$failures" = 0 ] || exit 1
echo "naming: ${#cases[@]} cases as expected"
