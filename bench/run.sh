#!/usr/bin/env bash
# Builds the release preset (the programs and the input generator), then measures vastik and dremlo (see
# bench/README.md); where Wine and mingw-w64 are installed, builds the windows preset too and measures the .exe
# files under Wine.
# Extra arguments go to bench.py, e.g. `bash bench/run.sh --runs 9 --keep`; those of windows.py alone
# (--win-bin, --old-windows, --wine-prefix, --count-samples) go to it only.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=build/bench
mkdir -p "$scratch"
df -h "$scratch" >&2

common=()
windows=()
while [ $# -gt 0 ]; do
  case "$1" in
    --win-bin | --old-windows | --wine-prefix | --count-samples) windows+=("$1" "${2-}"); shift; shift || true ;;
    --win-bin=* | --old-windows=* | --wine-prefix=* | --count-samples=*) windows+=("$1"); shift ;;
    *) common+=("$1"); shift ;;
  esac
done

# The release preset builds the input generator (bench/make_wav.cpp) too, into build/release/bench.
cmake --workflow --preset release >&2
with_windows=0
if command -v wine >/dev/null && command -v x86_64-w64-mingw32-g++ >/dev/null; then
  with_windows=1
  cmake --preset windows >&2
  cmake --build --preset windows >&2
fi

python3 bench/bench.py --bin build/release/bin --gen build/release/bench/make_wav --scratch "$scratch" "${common[@]}"
# A file with a LIST chunk before its data chunk, next to the canonical one (bench/list_chunk.py).
python3 bench/list_chunk.py --bin build/release/bin --gen build/release/bench/make_wav --scratch "$scratch" \
  "${common[@]}"
# The Windows programs under Wine, next to the Linux ones (bench/windows.py).
if [ "$with_windows" -eq 0 ]; then
  echo "The Windows figures skipped: they need wine and the mingw-w64 compiler (x86_64-w64-mingw32-g++)"
  exit 0
fi
exec python3 bench/windows.py --bin build/release/bin --gen build/release/bench/make_wav --scratch "$scratch" \
  "${common[@]}" "${windows[@]}"
