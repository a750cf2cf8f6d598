#!/usr/bin/env bash
# Builds the release programs and the input generator, then measures vastik and dremlo (see bench/README.md).
# Extra arguments go to bench.py, e.g. `bash bench/run.sh --runs 9 --keep`.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=build/bench
mkdir -p "$scratch"
df -h "$scratch" >&2

cmake --workflow --preset release >&2
g++ -std=c++20 -O2 -Wall -Wextra -o "$scratch/make_wav" bench/make_wav.cpp

exec python3 bench/bench.py --bin build/release/bin --gen "$scratch/make_wav" --scratch "$scratch" "$@"
