#!/usr/bin/env bash
# The settings file beside the program when the build is killed while it
# replaces the file: killed before each call it makes on the build folder, it
# leaves the old file or the new one, whole, and the next build still tells a
# copy that nobody changed from one that the user changed.
#   settings_replaced_whole_test.sh <cmake> <project root>
# The kills come from strace at a counted call, not after a time: every step of
# the replacement is hit on every machine.
set -euo pipefail
cmake=$1 root=$2
script=$root/cmake/ShipOnce.cmake
command -v strace >/dev/null || {
  echo "FAIL: strace is missing (scripts/setup.sh installs it)" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
installed=$build/bin/kelvix.ini
# The build that ships "new", as the build folder's target runs it.
ship_new=("$cmake" -DSHIPPED="$work/v/new" -DINSTALLED="$installed" -DRECORD="$build/shipped/kelvix.ini" -P "$script")

# Three shipped versions and a copy the user changed, each different from its
# first byte and a few copy blocks long, so that a torn file is none of them.
mkdir "$work/v"
for v in old new later user; do
  {
    cat "$root/resources/kelvix.ini"
    for i in $(seq 600); do printf '; %s, line %d\r\n' "$v" "$i"; done
  } | sed "1s/^/; $v\r\n/" > "$work/v/$v"
done

ship() { # <version> [<build folder>]
  local folder=${2:-$build}
  "$cmake" -DSHIPPED="$work/v/$1" -DINSTALLED="$folder/bin/kelvix.ini" -DRECORD="$folder/shipped/kelvix.ini" \
    -P "$script" >/dev/null
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
holds() { # <version>|missing
  if [ "$1" = missing ]; then [ ! -e "$installed" ]; else cmp -s "$work/v/$1" "$installed"; fi
}

# The build folder as each case starts, laid once: the old version shipped,
# that copy changed by the user, or nothing yet.
for from in unchanged changed none; do
  mkdir -p "$work/start/$from/build"
done
ship old "$work/start/unchanged/build"
ship old "$work/start/changed/build"
cp "$work/v/user" "$work/start/changed/build/bin/kelvix.ini"
start() { # unchanged|changed|none
  rm -rf "$build"
  cp -a "$work/start/$1/build" "$build"
}

# The calls that can change a file or a folder: a kill at the entry of each
# one that the build makes on its folder, in turn, leaves every state that the
# replacement passes through.
calls=openat,open,creat,write,pwrite64,writev,unlink,unlinkat,rename,renameat,renameat2
calls+=,copy_file_range,sendfile,ioctl,ftruncate,chmod,fchmod,fchmodat,mkdir,mkdirat,link,linkat,symlink
# "<call> <n>" for each of them in an uninterrupted build: the n-th call of
# that name (an open only for writing counts).
kill_points() {
  strace -qq -y -o "$work/trace" -e trace="$calls" "${ship_new[@]}" >/dev/null
  awk -v dir="$build/" '
    { name = substr($0, 1, index($0, "(") - 1); n[name]++ }
    index($0, dir) && (name !~ /^open/ || /O_WRONLY|O_RDWR|O_CREAT|O_TRUNC/) { print name, n[name] }' "$work/trace"
}

kills=0
# The build that ships "new" is killed; then the user may edit the copy;
# then "later" ships.
#  start      whole after the kill   the user then   the next build leaves
cases=(
  "unchanged  old,new                -               later"
  "changed    user                   -               user"
  "none       missing,new            -               later"
  "unchanged  old,new                edits           user"
)
for c in "${cases[@]}"; do
  read -r from whole then expected <<< "$c"
  start "$from"
  points=$(kill_points)
  [ -n "$points" ] || fail "$from: the build makes no call on its folder"
  while read -r call n; do
    at="$from, killed at $call #$n"
    start "$from"
    # In a shell of its own, which says nothing of the kill.
    status=$(
      strace -qq -o /dev/null -e inject="$call":signal=KILL:when="$n" "${ship_new[@]}" >/dev/null 2>&1
      echo $?
    )
    [ "$status" -eq 137 ] || fail "$at: the build was not killed there (status $status)"
    kills=$((kills + 1))
    ok=false
    for v in ${whole//,/ }; do holds "$v" && ok=true; done
    $ok || fail "$at: the settings file is neither of $whole, whole"
    if [ "$then" = edits ]; then
      cp "$work/v/user" "$installed"
      at+=", then edited"
    fi
    ship later
    holds "$expected" || fail "$at: the next build does not leave the $expected file"
    leftover=$(find "$build" -type f ! -name kelvix.ini)
    [ -z "$leftover" ] || fail "$at: the next build leaves $leftover"
  done <<< "$points"
done
echo "settings file whole after each of $kills kills"
