#!/usr/bin/env bash
# Installs what is missing, checks the format and the layer rules of the sources, builds the check preset (ASan +
# UBSan) and runs every test suite, then the threaded suites under ThreadSanitizer, then runs each benchmark once,
# briefly, so they keep building and running.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install_deps.sh

# The cheap checks first, so a break of the format or of the layers fails before the build.
./scripts/check_format.sh
./scripts/check_layers.sh

export TZ=Asia/Shanghai
# Cache hits across checkouts in other folders.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
# The check build carries debug information, whose folder ccache would otherwise hash into every key.
export CCACHE_NOHASHDIR=1
cmake --preset check >/dev/null
cmake --build --preset check -j "$(nproc)"
ctest --preset check -j "$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))"

# The suites that start threads, again under ThreadSanitizer: a data race in our code fails them.
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)"
ctest --preset tsan -j "$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))"

for b in build/check/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "benchmark smoke run: $b"
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$b" --benchmark_min_time=0.01 >/dev/null
done

# The fuzz targets, each for a bounded time (clang's libFuzzer).
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
(cd build/fuzz/tools/fuzz && ctest --output-on-failure)
