#!/usr/bin/env bash
# The folders of src/ are layers: a file may include headers of its own
# folder and of the layers below it, never of a layer above or beside it, and
# only pc/ includes a curses, termios or ioctl header.
#
# The order is the one the build links by: each `talvo_layer(<folder> DEPS
# <layers>)` call of the CMakeLists.txt beside src/ lets a folder include what
# it links to and everything below that; main.cpp, at the top of src/, what
# the talvo program links directly.  Nothing else here names a layer.
#
# The same order holds for calls: with a build directory, every symbol a
# layer's library (libtalvo_<folder>.a) leaves undefined must be defined in
# that library or in a layer below it.  A symbol that only a layer above or
# beside defines is a call upward, whether or not a header said so; symbols
# of no layer (the C++ library, ncursesw, liblxi) are the platform's.
#
#   check_layers.sh [src-dir [build-dir]]
#                               exit 0 when every include (and, with the
#                               build directory, every call) points down
#   check_layers.sh --self-test [src-dir [build-dir]]
#                               plants upward and platform includes in a copy
#                               of src/, and upward calls in copies of the
#                               built libraries, and expects the check to
#                               refuse each
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The calls of CMake function $2 in file $1, one a line, the words of each
# call separated by single blanks (a call may span lines; comments go).
cmake_calls() {
  awk -v fn="$2" '
    { sub(/#.*/, "") }
    !open && $0 ~ "^[[:space:]]*" fn "[[:space:]]*\\(" { open = 1; call = "" ; sub("^[[:space:]]*" fn "[[:space:]]*\\(", "") }
    open {
      call = call " " $0
      if (index(call, ")")) { sub(/\).*/, "", call); gsub(/[[:space:]]+/, " ", call); sub(/^ /, "", call); print call; open = 0 }
    }' "$1"
}

declare -A deps=()    # folder -> the layers its talvo_layer call links
declare -A below=()   # folder -> every layer it may include
read_order() {
  local cmake=$1 call name words w in_deps
  deps=() below=()
  while IFS= read -r call; do
    read -ra words <<<"$call"
    name=${words[0]} in_deps=0 deps[$name]=""
    for w in "${words[@]:1}"; do
      if [[ $w =~ ^[A-Z_]+$ ]]; then  # a keyword: DEPS, PRIVATE_DEPS, DEFS
        [ "$w" = DEPS ] && in_deps=1 || in_deps=0
      elif [ $in_deps = 1 ]; then
        deps[$name]+=" $w"
      fi
    done
  done < <(cmake_calls "$cmake" talvo_layer)
  [ ${#deps[@]} -gt 0 ] || { echo "$cmake: no talvo_layer calls" >&2; return 1; }
  local f
  for f in "${!deps[@]}"; do close_over "$f" "" || return 1; done
  # main.cpp: what the program links directly, no further.
  local lib top=""
  for w in $(cmake_calls "$cmake" target_link_libraries | awk '$1 == "talvo" { $1 = ""; print }'); do
    case $w in talvo_*) lib=${w#talvo_}; [ -n "${deps[$lib]+x}" ] && top+=" $lib" ;; esac
  done
  below[.]=$top
}

# below[$1] = its DEPS and everything below them.
close_over() {
  local f=$1 path=$2 d all=""
  [ -n "${below[$f]+x}" ] && return 0
  case " $path " in *" $f "*) echo "layers depend on each other:$path $f" >&2; return 1 ;; esac
  for d in ${deps[$f]}; do
    if [ -z "${deps[$d]+x}" ]; then
      echo "talvo_layer($f DEPS ... $d): '$d' is no layer" >&2; return 1
    fi
    close_over "$d" "$path $f" || return 1
    all+=" $d ${below[$d]}"
  done
  below[$f]=$(tr ' ' '\n' <<<"$all" | awk 'NF && !seen[$0]++' | tr '\n' ' ')
}

# Headers of the terminal and the serial line: pc/'s alone.
platform_header() {
  case $1 in curses.h | ncurses* | termios.h | sys/ioctl.h) return 0 ;; esac
  return 1
}

check() {
  local src=$1 bad=0 file folder inc target line
  local system='#[[:space:]]*include[[:space:]]*<([^>]*)>'
  read_order "$src/../CMakeLists.txt" || return 1
  while IFS= read -r line; do
    file=${line%%:*}
    folder=${file#"$src"/}
    case $folder in */*) folder=${folder%/*} ;; *) folder=. ;; esac
    if [ -z "${below[$folder]+x}" ]; then
      echo "$file: folder '$folder' is not a known layer (no talvo_layer call)" >&2; bad=1; continue
    fi
    if [[ $line =~ $system ]]; then
      inc=${BASH_REMATCH[1]}
      if [ "$folder" != pc ] && platform_header "$inc"; then
        echo "$file: includes <$inc>, which only pc/ may" >&2; bad=1
      fi
      continue
    fi
    inc=${line#*\"}
    inc=${inc%%\"*}
    [ -n "$inc" ] || continue
    case $inc in */*) target=${inc%%/*} ;; *) continue ;; esac  # same-folder include
    [ "$target" = "$folder" ] && continue
    case " ${below[$folder]} " in
      *" $target "*) ;;
      *) echo "$file: includes \"$inc\" from layer '$target', which is not below '$folder'" >&2; bad=1 ;;
    esac
  done < <(grep -r --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$src")
  return $bad
}


# Every global symbol of layer $1's library in build directory $2, a line
# each: "<layer> D <symbol>" when a member defines it (weak definitions too),
# "<layer> U <symbol>" when a member leaves it to the link.
layer_symbols() {
  local lib=$2/libtalvo_$1.a
  [ -f "$lib" ] || { echo "$lib: no such library (build first)" >&2; return 1; }
  nm -g -P "$lib" | awk -v layer="$1" 'NF >= 2 && length($2) == 1 {
    print layer, ($2 == "U" || $2 == "w" || $2 == "v") ? "U" : "D", $1 }'
}

# The calls of the libraries in build directory $2 against the order read
# from src/ $1: each undefined symbol of a layer that only layers other than
# it and those below it define is refused.
check_calls() {
  local src=$1 build=$2 f b syms
  read_order "$src/../CMakeLists.txt" || return 1
  syms=$(for f in "${!deps[@]}"; do layer_symbols "$f" "$build" || exit 1; done) || return 1
  {
    for f in "${!deps[@]}"; do
      for b in $f ${below[$f]}; do echo "may $f $b"; done
    done
    echo "$syms"
  } | awk '
    $1 == "may" { may[$2 " " $3] = 1; next }
    $2 == "D" { defined[$3] = defined[$3] " " $1; next }
    { needs[$1 " " $3] = 1 }
    END {
      bad = 0
      for (k in needs) {
        split(k, p, " "); layer = p[1]; sym = p[2]
        if (!(sym in defined)) continue  # the platform'"'"'s
        n = split(defined[sym], in_layers, " "); ok = 0
        for (i = 1; i <= n; ++i) if ((layer " " in_layers[i]) in may) ok = 1
        if (!ok) { print layer "/ calls " sym ", defined only in" defined[sym] " (not below " layer "/)"; bad = 1 }
      }
      exit bad
    }' | sort | c++filt >&2
  return "${PIPESTATUS[1]}"
}

if [ "${1:-}" = "--self-test" ]; then
  src=${2:-$here/../../src}
  tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
  fresh() { rm -rf "$tmp/src"; cp -r "$src" "$tmp/src"; cp "$src/../CMakeLists.txt" "$tmp/CMakeLists.txt"; }
  fresh
  check "$tmp/src" || { echo "the tree itself does not pass" >&2; exit 1; }
  for plant in 'link/radio.h:#include "shell/talvo.h"' 'state/globals.h:#include "link/radio.h"' \
               'files/Path.cpp:#include "alignment/alignScreen.h"' 'pc/pc.h:#include "toolkit/zTypes.h"' \
               'main.cpp:#include "link/radio.h"' \
               'link/radio.cpp:#include "toolkit/zNotice.h"' 'link/linkUi.h:#include "widgets/BigMenu.h"' \
               'state/globals.h:#include "toolkit/zTypes.h"' 'state/allRadioData.cpp:#include "widgets/Number_editor.h"' \
               'toolkit/zTUI.cpp:#include <curses.h>' 'shell/talvo.cpp:#include <ncursesw/curses.h>' \
               'widgets/BigMenu.cpp:#  include <ncurses.h>' 'link/radio.cpp:#include <termios.h>' \
               'main.cpp:#include <sys/ioctl.h>' \
               'report/html.cpp:#include "toolkit/zTypes.h"' 'report/record.cpp:#include "link/radio.h"' \
               'report/json.h:#include "instrument/session.h"' 'report/files.cpp:#include "alignment/targets.h"' \
               'state/globals.h:#include "report/certificate.h"' 'report/json.cpp:#include <termios.h>'; do
    fresh
    echo "${plant#*:}" >> "$tmp/src/${plant%%:*}"
    if check "$tmp/src" 2>/dev/null; then
      echo "planted ${plant#*:} in ${plant%%:*} was not caught" >&2; exit 1
    fi
  done
  # The order is the build's: a layer added with one talvo_layer call is
  # known to the check at once, and held to its DEPS.
  fresh
  mkdir "$tmp/src/bench_io"
  echo '#include "pc/pc.h"' > "$tmp/src/bench_io/port.cpp"
  check "$tmp/src" 2>/dev/null && { echo "a folder without a talvo_layer call was let through" >&2; exit 1; }
  echo 'talvo_layer(bench_io DEPS pc)' >> "$tmp/CMakeLists.txt"
  check "$tmp/src" || { echo "a layer added with talvo_layer(bench_io DEPS pc) was not taken" >&2; exit 1; }
  echo '#include "toolkit/zTypes.h"' >> "$tmp/src/bench_io/port.cpp"
  check "$tmp/src" 2>/dev/null && { echo "bench_io including the toolkit was not caught" >&2; exit 1; }
  echo "every planted upward and platform include was caught; a new layer is one talvo_layer call"
  [ -n "${3:-}" ] || exit 0

  # Calls: a function declared on the spot and called, in one more member of
  # a copy of a layer's library; the other libraries are the build's own.
  build=$(cd "$3" && pwd)
  check_calls "$src" "$build" || { echo "the built libraries themselves do not pass" >&2; exit 1; }
  plant_call() {  # layer, declaration, call
    rm -rf "$tmp/build"; mkdir "$tmp/build"
    ln -s "$build"/libtalvo_*.a "$tmp/build/"
    rm "$tmp/build/libtalvo_$1.a"; cp "$build/libtalvo_$1.a" "$tmp/build/"
    printf '%s\nvoid planted_call() { %s; }\n' "$2" "$3" > "$tmp/planted.cpp"
    # <string> for a declaration that names std::string.
    "${CXX:-c++}" -include string -c "$tmp/planted.cpp" -o "$tmp/planted.o" || exit 1
    ar q "$tmp/build/libtalvo_$1.a" "$tmp/planted.o" 2>/dev/null
  }
  for plant in 'state|void disp_params();|disp_params()' 'link|void editGeneral();|editGeneral()' \
               'files|void editReceive();|editReceive()' 'state|int zHotIndex(const char*, short);|zHotIndex("", 0)' \
               'report|void editGeneral();|editGeneral()' 'report|int zHotIndex(const char*, short);|zHotIndex("", 0)' \
               'state|namespace report { struct Run; std::string overall_result(const Run&); }|report::overall_result(*static_cast<const report::Run*>(nullptr))'; do
    IFS='|' read -r layer decl call <<<"$plant"
    plant_call "$layer" "$decl" "$call"
    # Refused, and for that call (its name may carry an ABI tag: f[abi:cxx11]()).
    if check_calls "$src" "$tmp/build" 2>"$tmp/said" || ! grep -q "^$layer/ calls ${call%%(*}[[(]" "$tmp/said"; then
      echo "planted call $call in $layer/ was not caught" >&2; cat "$tmp/said" >&2; exit 1
    fi
  done
  # A call down is the order's: the state calling the PC.
  plant_call state 'namespace dosfs { int crit_code(int, bool); }' 'dosfs::crit_code(0, false)'
  check_calls "$src" "$tmp/build" || { echo "a planted call from state/ down to the PC was refused" >&2; exit 1; }
  echo "every planted call up or beside was caught; a call down was let through"
  exit 0
fi
src=${1:-$here/../../src}
check "$src" || exit 1
if [ -n "${2:-}" ]; then
  check_calls "$src" "$2" || exit 1
  echo "every include and every call points down"
else
  echo "every include points down"
fi
