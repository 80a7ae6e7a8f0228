#!/usr/bin/env bash
# Kills Save, Save As, Restore Game Ships and an add of sets with SIGKILL at 100 random moments
# each, lets a full program start repair what each killed run left, and checks that nothing is
# half done: every game file entirely old or entirely new and all of them of one generation, no
# half set in the collection, no temporary file or staging folder left, no box at the start.
# Prints one line of counts per operation; exits non-zero on any fault. Arguments go to the
# test program: --rounds N, --seed S, --only save,saveas,restore,add, --verbose.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VANTORIX_BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target kill_test
exec "$build/bin/kill_test" --rounds 100 "$@"
