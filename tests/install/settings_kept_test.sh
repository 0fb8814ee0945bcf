#!/usr/bin/env bash
# The settings file beside the program over rebuilds: a copy nobody changed
# follows the shipped file, a line the user added stays, a deleted copy comes
# back.
#   settings_kept_test.sh <cmake> <generator> <project root>
set -euo pipefail
cmake=$1 generator=$2 root=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shipped=$work/kelvix.ini
installed=$work/build/bin/kelvix.ini
cp "$root/resources/kelvix.ini" "$shipped"

build() {
  "$cmake" -S "$root/tests/install/ship_once" -B "$work/build" -G "$generator" \
    -DKELVIX_SOURCE="$root" -DSHIPPED="$shipped" >/dev/null
  "$cmake" --build "$work/build" >/dev/null
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

build
cmp -s "$shipped" "$installed" || fail "the first build does not ship the settings file"

printf '; a later version\r\n' >> "$shipped"
build
cmp -s "$shipped" "$installed" || fail "an unchanged copy does not follow the shipped file"

user_line='Library=/opt/kvaser/lib/libcanlib.so.1'
printf '\r\n[CAN]\r\n%s\r\n' "$user_line" >> "$installed"
edited=$(cat "$installed")
printf '; yet another version\r\n' >> "$shipped"
build
[ "$(cat "$installed")" = "$edited" ] || fail "a rebuild changed the user's settings file"
rm -rf "$work/build/CMakeFiles"
build
grep -q "^$user_line" "$installed" || fail "a fresh configuration lost the user's [CAN] Library line"

rm "$installed"
build
cmp -s "$shipped" "$installed" || fail "a deleted settings file is not shipped again"
echo "settings file kept over rebuilds"
