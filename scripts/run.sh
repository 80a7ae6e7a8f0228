#!/usr/bin/env bash
# Builds Vantorix and starts it. On the first run (no settings file yet) it first draws a
# demo collection and a stand-in game folder, and points the settings file at that game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_TESTS=OFF \
  -DVANTORIX_BENCHMARKS=OFF >/dev/null
cmake --build build/app -j "$(nproc)" --target vantorix vantorix_demo

bin=build/app/bin
if [ ! -e "$bin/zVantorix.ini" ]; then
  game="$PWD/build/app/demo-game"
  build/app/tools/vantorix_demo "$PWD/$bin" "$game"
  printf '%s\r\n' "$game" > "$bin/zVantorix.ini"
fi
exec "$bin/vantorix"
