#!/usr/bin/env bash
# The folders of src/ are layers: a file may include headers of its own
# folder and of the layers below it, never of a layer above or beside it.
#   check_layers.sh [src-dir]   exit 0 when every include points down
#   check_layers.sh --self-test plants an upward include in a copy of src/
#                               and expects the check to refuse it
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# What each folder may include besides itself.
declare -A below=(
  [pc]=""
  [toolkit]="pc"
  [widgets]="toolkit pc"
  [state]="toolkit pc"
  [link]="state toolkit pc"
  [instrument]="pc"
  [alignment]="instrument link widgets state toolkit pc"
  [files]="link widgets state toolkit pc"
  [shell]="alignment files instrument link widgets state toolkit pc"
  [.]="shell"
)

check() {
  local src=$1 bad=0 file folder inc target
  while IFS= read -r line; do
    file=${line%%:*}
    inc=${line#*\"}
    inc=${inc%%\"*}
    [ -n "$inc" ] || continue
    folder=$(dirname "${file#"$src"/}")
    case $inc in */*) target=${inc%%/*} ;; *) continue ;; esac  # same-folder include
    [ "$target" = "$folder" ] && continue
    if [ -z "${below[$folder]+x}" ]; then
      echo "$file: folder '$folder' is not a known layer" >&2; bad=1; continue
    fi
    case " ${below[$folder]} " in
      *" $target "*) ;;
      *) echo "$file: includes \"$inc\" from layer '$target', which is not below '$folder'" >&2; bad=1 ;;
    esac
  done < <(grep -r --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src")
  return $bad
}

if [ "${1:-}" = "--self-test" ]; then
  src=${2:-$here/../../src}
  tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
  cp -r "$src" "$tmp/src"
  check "$tmp/src" || { echo "the tree itself does not pass" >&2; exit 1; }
  for plant in 'link/radio.h:#include "shell/talvo.h"' 'state/globals.h:#include "link/radio.h"' \
               'files/Path.cpp:#include "alignment/alignScreen.h"' 'pc/pc.h:#include "toolkit/zTypes.h"' \
               'instrument/session.h:#include "state/globals.h"'; do
    cp -r "$src/." "$tmp/src/"
    echo "${plant#*:}" >> "$tmp/src/${plant%%:*}"
    if check "$tmp/src" 2>/dev/null; then
      echo "planted ${plant#*:} in ${plant%%:*} was not caught" >&2; exit 1
    fi
  done
  echo "every planted upward include was caught"
  exit 0
fi
check "${1:-$here/../../src}" && echo "every include points down"
