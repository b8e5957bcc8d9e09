#!/usr/bin/env bash
# Checks the tracked C and C++ sources against .clang-format with Debian's clang-format-14, and lists every file
# that differs (clang-format-14 -i on it mends it). Files go to clang-format in batches, the batches in parallel:
# one process per file spent most of the time starting processes.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format-14 >/dev/null || { echo "check_format: clang-format-14 is not installed" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Each batch writes its own file, so the parallel batches' reports never interleave. A batch that fails without
# naming a differing file (an unreadable file, a broken configuration) leaves its message for the report.
status=0
git ls-files -z -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp' |
  xargs -0 -r -P "$(nproc)" -n 64 sh -c '
    log="$0/$$"
    clang-format-14 --dry-run --Werror --ferror-limit=1 "$@" >/dev/null 2>"$log.err" && exit 0
    sed -nE "s/^(.*):[0-9]+:[0-9]+: (error|warning): code should be clang-formatted.*/\1/p" "$log.err" | sort -u >"$log.lst"
    [ -s "$log.lst" ] || { cat "$log.err" >&2; exit 1; }' "$out" || status=$?

differ=$(cat "$out"/*.lst 2>/dev/null | grep -v '^$' | sort -u || true)
if [ -n "$differ" ]; then
  echo "check_format: $(echo "$differ" | wc -l) file(s) differ from .clang-format:" >&2
  echo "$differ" | sed 's/^/  /' >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "check_format: clang-format failed" >&2
  exit 1
fi
echo "check_format: every source follows .clang-format"
