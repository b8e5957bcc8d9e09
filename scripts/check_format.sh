#!/usr/bin/env bash
# Checks the tracked C and C++ sources against .clang-format with Debian's clang-format-14, and lists every file
# that differs (clang-format-14 -i on it mends it).
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format-14 >/dev/null || { echo "check_format: clang-format-14 is not installed" >&2; exit 1; }
differ=$(git ls-files -z -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp' |
  xargs -0 -r -P "$(nproc)" -n 1 sh -c 'clang-format-14 --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' _ |
  sort)

if [ -n "$differ" ]; then
  echo "check_format: $(echo "$differ" | wc -l) file(s) differ from .clang-format:" >&2
  echo "$differ" | sed 's/^/  /' >&2
  exit 1
fi
echo "check_format: every source follows .clang-format"
