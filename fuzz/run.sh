#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs them all at once.
#
#   bash fuzz/run.sh [SECONDS] [vastik|dremlo|scanner|header ...]     (default: 60 seconds, all four targets)
#
# The whole-program targets (vastik, dremlo: a run over files, 100 to 200 inputs a second) run for SECONDS. The
# exchange-file reader's in-memory targets (scanner: the sample scanner; header: the encoding, the header lines
# and the samples; tens of thousands of inputs a second) run FUZZ_RUNS inputs each (default 1,000,000), however
# long that takes. A long run, for instance before a release:
#
#   FUZZ_RUNS=10000000 bash fuzz/run.sh 3600
#
# FUZZ_FORK=N runs N libFuzzer worker processes per target (default 1). Each target grows its working corpus in
# build/fuzz/corpus/<target>, seeded from fuzz/corpus/<target>. An input that breaks a check or crashes is kept
# as fuzz/regressions/<target>/crash-*; commit it, and the regression test (fuzz_replay_tests) replays it.
# The script exits non-zero when a target found one.
set -uo pipefail

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(vastik dremlo scanner header)
fork=${FUZZ_FORK:-1}
runs_in_memory=${FUZZ_RUNS:-1000000}

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
jobs=$(nproc 2>/dev/null || echo 2)

if ! command -v clang++-14 >/dev/null && ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (apt-get install clang-14 libclang-rt-14-dev libfuzzer-14-dev)" >&2
  exit 2
fi
cxx=$(command -v clang++-14 || command -v clang++)
cc=$(command -v clang-14 || command -v clang)

echo "fuzz: building in $build"
mkdir -p "$build/logs"
build_log=$build/logs/build.log
if ! CC=$cc CXX=$cxx cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWAVCSV_FUZZ=ON \
       -DWAVCSV_WERROR=ON -DWAVCSV_TEXTS_UNCHECKED=ON -DWAVCSV_TESTS=OFF >"$build_log" 2>&1 ||
   ! cmake --build "$build" -j "$jobs" --target "${targets[@]/%/_fuzz}" >>"$build_log" 2>&1; then
  cat "$build_log" >&2
  echo "fuzz: the build failed" >&2
  exit 2
fi

# The targets' scratch files, on a memory file system where there is one; removed when the script ends.
scratch=$(mktemp -d "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/wavcsv-fuzz-run-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export WAVCSV_FUZZ_TMP=$scratch

declare -A pids
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  regressions=$root/fuzz/regressions/$t
  mkdir -p "$corpus" "$regressions"
  cp -n "$root/fuzz/corpus/$t/"* "$corpus/" 2>/dev/null || true
  flags=(-timeout=20 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$regressions/")
  # The in-memory targets keep their inputs short, for the rate falls with the length: 512 bytes still hold 13
  # header lines, or a comment past its 255 bytes (a whole-program input stands for files up to 3 MiB, see
  # fuzz/harness.h).
  case $t in
    scanner | header) flags+=(-runs="$runs_in_memory" -max_len=512) ;;
    *) flags+=(-max_total_time="$seconds" -max_len=8192) ;;
  esac
  [ "$fork" -gt 1 ] && flags+=(-fork="$fork" -ignore_crashes=0)
  case $t in
    scanner | header) echo "fuzz: $t for $runs_in_memory inputs (log: $build/logs/$t.log)" ;;
    *) echo "fuzz: $t for ${seconds}s (log: $build/logs/$t.log)" ;;
  esac
  (cd "$build" && exec "$build/bin/${t}_fuzz" "${flags[@]}" "$corpus" "$root/fuzz/corpus/$t") \
    >"$build/logs/$t.log" 2>&1 &
  pids[$t]=$!
done

passed=0
failed=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    passed=$((passed + 1))
    result=passed
  else
    failed=$((failed + 1))
    result=FAILED
  fi
  log=$build/logs/$t.log
  last_line=$(grep -a -E '^#[0-9]+' "$log" | tail -1)
  reached=$(echo "$last_line" | grep -o 'cov: [0-9]* ft: [0-9]* corp: [^ ]*')
  # libFuzzer's final stats: the inputs run, their rate, and the time they took.
  runs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{print $2}' | tail -1)
  rate=$(grep -a -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | awk '{print $2}' | tail -1)
  elapsed=$(grep -a -o '^Done [0-9]* runs in [0-9]* second' "$log" | awk '{print $5}' | tail -1)
  echo "fuzz: $t $result: ${runs:-?} runs in ${elapsed:-?}s (${rate:-?} exec/s), ${reached:-no stats}"
  if [ "$result" = FAILED ]; then
    grep -a -E 'ERROR|SUMMARY|vastik: |dremlo: |Test unit written|Base64' "$log" | head -20
    for crash in $(grep -ao "Test unit written to [^ ]*" "$log" | awk '{print $5}'); do
      echo "fuzz: kept $crash ($(wc -c <"$crash") bytes); its bytes in base64:"
      head -c 4096 "$crash" | base64 -w 100
    done
  fi
done
echo "fuzz: targets without a failing input: $passed; with one: $failed"
[ "$failed" -eq 0 ]
