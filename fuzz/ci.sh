#!/usr/bin/env bash
# The fuzzers' share of CI: the three targets for a short bounded time (default 20 seconds each, run side by side),
# failing when any finds an input that breaks a check. Needs clang-14, libclang-rt-14-dev, libfuzzer-14-dev.
#
#   bash fuzz/ci.sh [SECONDS]
set -uo pipefail
exec bash "$(dirname "$0")/run.sh" "${1:-20}" vastik dremlo scanner
