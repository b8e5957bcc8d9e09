#!/usr/bin/env bash
# Checks the include rules of the layers over the tracked sources, and lists every break:
#  - a system folder includes only its own layer and the layers below it (platform → core → marketdata → analytics →
#    net → controls → formula → views → board, charts, options, info → trading, mainframe, commands → startup;
#    folders named together form one layer);
#  - Qt headers are included only under platform/; POSIX headers only under platform/ and in the tooling (tests/,
#    tools/, bench/), whose peers and stand-ins are real programs;
#  - the test harness (platform/testing) is included only by tests/, bench/ and tools/;
#  - every fuzz target of tools/fuzz is built by the fuzz build preset (CI builds only the preset's list).
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank=(
  [platform]=0 [win32]=0 [vcl]=0
  [core]=1 [marketdata]=2 [analytics]=3 [net]=4 [controls]=5 [formula]=6 [views]=7
  [board]=8 [charts]=8 [options]=8 [info]=8
  [trading]=9 [mainframe]=9 [commands]=9
  [startup]=10
)

posix='unistd|fcntl|dirent|pthread|dlfcn|poll|netdb|termios|signal|spawn|semaphore|sched|syslog|pwd|grp|iconv|ifaddrs|sys/[^>]*|netinet/[^>]*|arpa/[^>]*|net/[^>]*'
failures=0
report() {
  echo "$1"
  failures=$((failures + 1))
}

while IFS= read -r file; do
  top=${file%%/*}
  while IFS= read -r hit; do
    line=${hit%%:*}
    text=${hit#*:}
    where="$file:$line: ${text#"${text%%[![:space:]]*}"}"
    if [[ $text =~ \#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z]*|Qt[A-Za-z]*/[^>]*)\> ]]; then
      [[ $top == platform ]] || report "$where: Qt header outside platform/"
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\<($posix)\.h\> ]]; then
      case $top in platform | tests | tools | bench) ;; *) report "$where: POSIX header in the system's code" ;; esac
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\"(platform/)?testing/ ]]; then
      case $file in tests/* | tools/* | bench/* | platform/testing/*) ;;
        *) report "$where: test harness outside tests/, bench/ and tools/" ;;
      esac
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([a-z0-9_]+)/ ]]; then
      target=${BASH_REMATCH[1]}
      from=${rank[$top]:-}
      [[ $top == platform ]] && from=0
      to=${rank[$target]:-}
      if [[ -n $from && -n $to ]] && ((to > from)); then
        report "$where: $top/ includes the higher layer $target/"
      fi
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(git ls-files -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp')

while IFS= read -r target; do
  grep -q "\"$target\"" CMakePresets.json || report "tools/fuzz/CMakeLists.txt: $target is missing from the fuzz build preset"
done < <(sed -nE 's/^[[:space:]]*vx_fuzz_target\(([a-z0-9_]+).*/\1/p' tools/fuzz/CMakeLists.txt)

if ((failures > 0)); then
  echo "check_layers: $failures break(s) of the layer and build rules" >&2
  exit 1
fi
echo "check_layers: every include keeps to the layers"
