#!/usr/bin/env bash
# Long fuzzing runs, apart from test.sh's bounded ones: builds the fuzz preset and runs each named target (all of
# them when none is named) for a while, keeping what it finds in a corpus that grows from run to run.
#   scripts/fuzz_long.sh [-t seconds per target] [-j jobs per target] [target ...]
# Corpora live in build/fuzz/corpus/<target>; a crash, hang or sanitizer report leaves its input in
# build/fuzz/findings/<target>/ and makes the script end with 1 after the other targets have run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=3600
jobs=1
while getopts "t:j:" option; do
  case $option in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) echo "usage: $0 [-t seconds per target] [-j jobs per target] [target ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

export TZ=Asia/Shanghai
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

fuzz=build/fuzz/tools/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$fuzz"/*_fuzz; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$(pwd)/platform/testing/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1
failed=0
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  findings=build/fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  seeds=tools/fuzz/${target%_fuzz}_seeds
  [ "$target" = formula_compiler_fuzz ] && seeds=tools/fuzz/formula_seeds
  generated=$fuzz/generated_seeds/$target
  dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  [ -d "$generated" ] && dirs+=("$generated")
  parallel=()
  # Parallel jobs write their logs (fuzz-<n>.log) into the current folder: the findings folder.
  [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
  echo "fuzzing $target for ${seconds}s" >&2
  if ! (cd "$findings" && "$root/$fuzz/$target" -max_total_time="$seconds" "${parallel[@]}" -timeout=10 \
      -rss_limit_mb=4096 -max_len=16384 -artifact_prefix="$root/$findings/" "${dirs[@]/#/$root/}"); then
    echo "$target: a finding is in $findings" >&2
    failed=1
  fi
done
exit $failed
