#!/usr/bin/env bash
# Builds every reader's libFuzzer harness with clang (AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz (or FUZZ_BUILD_DIR), writes their seed corpora from the demo, and runs the
# harnesses side by side (FUZZ_JOBS at once, default one per core) for FUZZ_SECONDS each (default 20),
# each input limited to 2 s and the process to FUZZ_RSS_MB (default 2048) of memory.
# FUZZ_HARNESSES picks some ("zip cmp"). A crash, sanitizer report, time-out or out-of-memory
# fails the run; the input is left as <build>/fuzz-run/<harness>/crash-*, timeout-* or oom-*.
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_TO_RUN=${FUZZ_SECONDS:-20}
RSS_MB=${FUZZ_RSS_MB:-2048}
ALL=(zip ini prefs console table menu bmp tga wav cmp gsm gsa scene ccm client server join)
read -r -a HARNESSES <<< "${FUZZ_HARNESSES:-${ALL[*]}}"
CORES=$(nproc)
JOBS=${FUZZ_JOBS:-$((CORES < ${#HARNESSES[@]} ? CORES : ${#HARNESSES[@]}))}
cmake -S . -B "$DIR" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTROV_FUZZ=ON \
  -DTROV_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
# The game harnesses page lightmaps in their scratch folder; a run that was cut short leaves its files.
rm -rf "${TMPDIR:-/tmp}/trov3-fuzz-game"
cmake --build "$DIR" -j "$(nproc)" --target fuzzers
DIR=$(cd "$DIR" && pwd)
SEEDS="$DIR/fuzz-seeds"
WORK="$DIR/fuzz-run"
rm -rf "$WORK"

run_one() {
  local name=$1 here="$WORK/$1" dict=()
  mkdir -p "$here/corpus"
  if [ -f "$SEEDS/$name.dict" ]; then dict=(-dict="$SEEDS/$name.dict"); fi
  # Leaks are not looked for: a fatal text unwinds the reader as the program would end.
  (cd "$here" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 "$DIR/fuzz/${name}_fuzzer" -max_total_time="$SECONDS_TO_RUN" \
    -timeout=2 -rss_limit_mb="$RSS_MB" -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$here/" \
    "${dict[@]}" "$here/corpus" "$SEEDS/$name" > "$here/log" 2>&1)
}

declare -A PIDS
running=0
for name in "${HARNESSES[@]}"; do
  if [ "$running" -ge "$JOBS" ]; then wait -n || true; running=$((running - 1)); fi
  run_one "$name" &
  PIDS[$name]=$!
  running=$((running + 1))
done

failed=()
for name in "${HARNESSES[@]}"; do
  status=0
  wait "${PIDS[$name]}" || status=$?
  log="$WORK/$name/log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 || true)
  printf '%-8s %s runs, %s, %s\n' "$name" "${runs:-?}" "${cov:-cov: ?}" "${ft:-ft: ?}"
  if [ "$status" -ne 0 ]; then
    failed+=("$name")
    echo "  FAILED (status $status); see $log"
    ls "$WORK/$name" | grep -E '^(crash|timeout|oom|leak|slow-unit)-' | sed "s|^|  $WORK/$name/|" || true
    grep -E 'ERROR:|SUMMARY:|runtime error' "$log" | head -5 | sed 's/^/  /' || true
  fi
done
if [ "${#failed[@]}" -ne 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
