#!/usr/bin/env bash
# Installs what is missing, checks the format and the layer rules of the sources, builds the check preset (ASan +
# UBSan) and runs every test suite and each benchmark once, briefly, so they keep building and running, then the
# threaded suites under ThreadSanitizer, then the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install_deps.sh

# The cheap checks first, so a break of the format or of the layers fails before the build.
./scripts/check_format.sh
./scripts/check_layers.sh
./scripts/check_layers.sh --self-test

export TZ=Asia/Shanghai
# Cache hits across checkouts in other folders.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
# The check build carries debug information, whose folder ccache would otherwise hash into every key.
export CCACHE_NOHASHDIR=1
cmake --preset check >/dev/null
cmake --build --preset check -j "$(nproc)"
ctest --preset check -j "$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))"

for b in build/check/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "benchmark smoke run: $b"
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$b" --benchmark_min_time=0.01 >/dev/null
done

# Three builds with debug information take much of a small disk: when little is left, a build whose tests have run
# gives up its object files (the programs stay), so the next build does not stop half-way for want of space.
free_gib() { df -Pk build | awk 'NR == 2 { print int($4 / 1048576) }'; }
drop_objects_if_short() {
  if [ "$(free_gib)" -lt "${VX_MIN_FREE_GIB:-25}" ]; then
    echo "little disk left ($(free_gib) GiB): removing the object files of $1"
    find "$1" -name '*.o' -delete
  fi
}
drop_objects_if_short build/check

# The suites that start threads, again under ThreadSanitizer: a data race in our code fails them.
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)"
ctest --preset tsan -j "$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))"

drop_objects_if_short build/tsan

# The fuzz targets, each for a bounded time (clang's libFuzzer).
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
(cd build/fuzz/tools/fuzz && ctest --output-on-failure)
