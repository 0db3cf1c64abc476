#!/usr/bin/env bash
# Builds and runs every test headless: no display and no sound card are needed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
bash scripts/build.sh "$@"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# CTEST_ARGS narrows both passes, e.g. CTEST_ARGS="-R Sound".
# A test that fails runs once more: the whole-program runs drive the real window by timed keys and
# mouse moves, which a loaded machine can now and then deliver late; a real fault fails twice.
RUN=(ctest --test-dir "$BUILD_DIR" --output-on-failure --repeat until-pass:2)
"${RUN[@]}" -j "$(nproc)" -LE scenario ${CTEST_ARGS:-}
# The whole-program runs mix their sound in real time, each in a virtual display of its own: a few
# at a time keep the machine free enough for them. SCENARIO_JOBS=0 leaves them out.
SCENARIO_JOBS=${SCENARIO_JOBS:-3}
if [ "$SCENARIO_JOBS" -gt 0 ]; then
    "${RUN[@]}" -j "$SCENARIO_JOBS" -L scenario ${CTEST_ARGS:-}
fi
