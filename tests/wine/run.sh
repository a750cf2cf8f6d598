#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 and runs the end-to-end cases against them under Wine.
#
#   tests/wine/run.sh            install what is missing, build and check the ZIP, prepare Wine, run the cases and
#                                the console checks
#   tests/wine/run.sh --prepare  the same without running the cases
#
# The cases are the Linux test driver's (the dev preset's e2e_tests); the test preset "wine" points them at
# build/windows/bin/*.exe through Wine and expects text streams and the CSV file in their Windows form. Wine
# keeps its prefix in build/wine/prefix and runs with no display and no standard input.
set -euo pipefail

cd "$(dirname "$0")/../.."
source_dir=$(pwd)

prepare_only=0
case "${1-}" in
  --prepare) prepare_only=1 ;;
  "") ;;
  *) echo "usage: $0 [--prepare]" >&2; exit 2 ;;
esac

source tests/lib.sh

# --- what the build and the run need ----------------------------------------------------------------------
missing=()
command -v x86_64-w64-mingw32-g++ >/dev/null || missing+=(g++-mingw-w64-x86-64)
command -v wine >/dev/null || missing+=(wine wine64)
command -v localedef >/dev/null || missing+=(locales)
if [ "$prepare_only" -eq 0 ]; then
  [ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  command -v python3 >/dev/null || missing+=(python3)
fi
install_missing "${missing[@]}"
# Wine takes its code pages from the locale: ja_JP gives the programs code page 932, as on a Japanese Windows,
# and en_US code page 1252, as on an English one (the cases of names beyond the code page use both).
for wanted in ja_JP en_US; do
  if ! locale -a 2>/dev/null | grep -qix "$wanted.utf-\?8"; then
    echo "== making the $wanted.UTF-8 locale"
    as_root localedef -i "$wanted" -f UTF-8 "$wanted.UTF-8"
  fi
done

# --- the Windows programs ---------------------------------------------------------------------------------
echo "== building the windows preset"
cmake --preset windows
cmake --build --preset windows
for exe in build/windows/bin/vastik.exe build/windows/bin/dremlo.exe; do
  echo "$exe needs $(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name/ {print $3}' | tr '\n' ' ')"
done
if [ "$prepare_only" -eq 0 ]; then
  echo "== the Windows ZIP"
  cpack --preset windows
  python3 tests/wine/package_zip.py build/windows/wavcsv-*-windows-x86_64.zip
fi

# --- Wine ---------------------------------------------------------------------------------------------------
export WINEPREFIX="$source_dir/build/wine/prefix" WINEDEBUG=-all DISPLAY= LANG=ja_JP.UTF-8
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== preparing the Wine prefix $WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  # No Mono or Gecko: console programs need neither, and their installers would ask for a display.
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i </dev/null
  wineserver -w
fi

[ "$prepare_only" -eq 0 ] || exit 0

# --- the cases ----------------------------------------------------------------------------------------------
echo "== building the test driver (dev preset)"
cmake --preset dev
cmake --build --preset dev --target e2e_tests

# One Wine server for all the runs, instead of one started and stopped around each.
wineserver -p
trap 'wineserver -k || true' EXIT
for start in first next; do
  began=$(date +%s%N)
  wine build/windows/bin/vastik.exe one </dev/null >/dev/null 2>&1 || true
  echo "== the $start start of a Windows program under Wine: $((($(date +%s%N) - began) / 1000000)) ms"
done

echo "== interactive mode on a console"
python3 tests/wine/typed_ahead.py build/windows/bin/vastik.exe
python3 tests/wine/console_text.py build/windows/bin/vastik.exe
python3 tests/wine/typed_names.py build/windows/bin/vastik.exe
python3 tests/wine/pause_waits.py build/windows/bin/vastik.exe

echo "== the end-to-end cases against the .exe files"
ctest --preset wine

# Under Wine the programs take the AVX2 loops where the processor has AVX2; dremlo's cases run once more against
# a dremlo.exe that has the portable loops alone.
echo "== dremlo's cases against the dremlo.exe of the portable loops"
cmake --preset windows-portable
cmake --build --preset windows-portable
ctest --preset wine-portable
