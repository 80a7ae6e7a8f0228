#!/usr/bin/env bash
# Fails when a tracked C++ source is not formatted as the repository's .clang-format says;
# `clang-format -i FILE` formats one.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests tools bench -name '*.cpp' -o -name '*.h' | sort)
fi
clang-format --style=file --dry-run -Werror "${files[@]}"
echo "check-format: ${#files[@]} files formatted"
