#!/usr/bin/env bash
# Builds Vantorix, installs it into its program folder and starts it from there.
#
# The program folder is ~/Vantorix unless VANTORIX_HOME names another. It holds the
# program and everything the player keeps: the collection (Shipsets/), the settings file
# and the backups. Rebuilding replaces only the program's own files, and the build folder
# can be deleted at any time. On the first run (no settings file and no Shipsets folder
# yet) a demo collection and a stand-in game folder are drawn there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_TESTS=OFF \
  -DVANTORIX_BENCHMARKS=OFF >/dev/null
cmake --build build/app -j "$(nproc)" --target vantorix vantorix_demo

home=${VANTORIX_HOME:-$HOME/Vantorix}
scripts/install.sh build/app "$home"
cd "$home"
exec "$home/vantorix"
