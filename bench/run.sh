#!/usr/bin/env bash
# Builds the release preset (the programs and the input generator), then measures vastik and dremlo (see
# bench/README.md).
# Extra arguments go to bench.py, e.g. `bash bench/run.sh --runs 9 --keep`.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=build/bench
mkdir -p "$scratch"
df -h "$scratch" >&2

# The release preset builds the input generator (bench/make_wav.cpp) too, into build/release/bench.
cmake --workflow --preset release >&2

python3 bench/bench.py --bin build/release/bin --gen build/release/bench/make_wav --scratch "$scratch" "$@"
# A file with a LIST chunk before its data chunk, next to the canonical one (bench/list_chunk.py).
exec python3 bench/list_chunk.py --bin build/release/bin --gen build/release/bench/make_wav --scratch "$scratch" "$@"
