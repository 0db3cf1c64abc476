#!/usr/bin/env bash
# Builds the game and runs it in a window on the demo content; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build/demo
exec ../trov3demo -window "$@"
