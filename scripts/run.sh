#!/usr/bin/env bash
# Installs what is needed, builds the program alone (no tests, no benchmarks)
# in build/program and starts it on the simulated measuring module, with a
# demo user directory and a settings store of its own under build/demo: the
# user's own settings are never touched. The program runs from build/demo/bin,
# beside a kelvix.ini whose [CAN] Library key names the stand-in CAN library
# and that is written anew at each run; the one in build/program/bin is the
# installation's own, kept over builds with what the user changed in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
built=build/program
bash scripts/build.sh "$built" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVIX_BUILD_TESTS=OFF -DKELVIX_BUILD_BENCH=OFF

demo="$PWD/build/demo"
users="$demo/user"
mkdir -p "$demo/config/NOVTRA" "$users/Demo"

# The settings store points at the demo user directory.
printf '[Settings]\nUserPath=%s\n' "$users" > "$demo/config/NOVTRA/KELVIX.conf"

# Configuration (four channels on the stand-in CAN library) and user list, in
# the program's Windows-1252 INI form; kept once written, so that what the
# program changes in them stays.
if [ ! -f "$users/KELVIX.STP" ]; then
  {
    printf '[CAN]\r\nInterface=Kvaser_Virtual_1_1\r\nBaudrate=250kBaud\r\n'
    printf '[Measure]\r\nSamplingrate[s]=1\r\nAverageCount=3\r\nAutosaveInterval=10\r\nErrorValue=-99.990000\r\n'
    for n in 1 2 3 4; do
      printf '[Channel-%d]\r\nCode=%d\r\nName=Kanal %d\r\nUnit=\xb0C\r\nComment=Demo\r\nPt100=100.0\r\n' "$n" "$((100 + n))" "$n"
    done
  } > "$users/KELVIX.STP"
fi
if [ ! -f "$users/KELVIX.USR" ]; then
  printf '[USER-1]\r\nShortName=Demo\r\nFullName=Demo Benutzer\r\nDataDir=%s\r\nDataName=&CH_&Y4&MO&DD_&HH&MI&SS.dat\r\n' \
    "$users/Demo" > "$users/KELVIX.USR"
fi
# The program writes its options file at the end of a run; until then an
# empty one holds the defaults.
[ -f "$users/KELVIX.OPT" ] || : > "$users/KELVIX.OPT"

# The demo's installation: the program (a link to the one just built), its
# configuration template and its settings file, made from the shipped one
# with the stand-in library (what the user changed beside the built program
# is no part of the demo).
bin="$demo/bin"
mkdir -p "$bin"
ln -f "$built/bin/kelvix" "$bin/kelvix" 2>/dev/null || cp -f "$built/bin/kelvix" "$bin/kelvix"
cp -f "$built/bin/kelvix_vorlage.stp" "$bin/"
{
  printf '; The demo settings, written anew by scripts/run.sh at each run: changes\n'
  printf '; made here are lost. An installation of your own keeps its settings in\n'
  printf '; kelvix.ini beside the built program (build/program/bin).\n'
  cat resources/kelvix.ini
  printf '\n[CAN]\nLibrary=%s\n' "$PWD/$built/bin/libkelvix_canlib_sim.so"
} > "$bin/kelvix.ini"

XDG_CONFIG_HOME="$demo/config" exec "$bin/kelvix" "$@"
