#!/usr/bin/env bash
# Builds the scene reader's libFuzzer harness with clang into build-fuzz (or FUZZ_BUILD_DIR) and
# runs it for FUZZ_SECONDS (default 20) from the compiled demo map and a small test scene.
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_TO_RUN=${FUZZ_SECONDS:-20}
cmake -S . -B "$DIR" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTROV_FUZZ=ON \
  -DTROV_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$DIR" -j "$(nproc)" --target scene_fuzzer scenec
DIR=$(cd "$DIR" && pwd)
WORK="$DIR/fuzz-run"
rm -rf "$WORK"
mkdir -p "$WORK/corpus"
"$DIR/scenec" content/demo/office.map "$WORK/corpus/office.scn"
cd "$WORK"
"$DIR/fuzz/scene_fuzzer" -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=1024 -print_final_stats=1 corpus
