#!/usr/bin/env bash
# Builds and runs every test headless: no display and no sound card are needed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
bash scripts/build.sh "$@"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# CTEST_ARGS narrows the run, e.g. CTEST_ARGS="-LE scenario" leaves out the whole-program runs.
# A test that fails runs once more: the whole-program runs drive the real window by timed keys and
# mouse moves, which a loaded machine can now and then deliver late; a real fault fails twice.
ctest --test-dir "$BUILD_DIR" -j "$(nproc)" --output-on-failure --repeat until-pass:2 ${CTEST_ARGS:-}
