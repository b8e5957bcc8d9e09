#!/usr/bin/env bash
# Checks the include rules of the layers over the tracked sources, and lists every break:
#  - a system folder includes only its own layer and the layers below it (platform → core → marketdata → analytics →
#    net → controls → formula → views → board, charts, options, info → trading → commands → mainframe → startup;
#    folders named together form one layer);
#  - folders of one layer never include each other (board/ and charts/ meet only through a lower layer or above);
#  - Qt headers are included only under platform/; POSIX headers (strings.h among them) only under platform/ and in
#    the tooling (tests/, tools/, bench/), whose peers and stand-ins are real programs;
#  - the test harness (platform/testing) is included only by tests/, bench/ and tools/;
#  - a TMFrame:: member is defined only in a mainframe/tmframe_*.cpp file, so the frame's parts stay findable;
#  - inside trading/, the modules keep to their floors, with no circle (scripts/check_floors.sh, run from here).
# (That every fuzz target is built, the fuzz configure checks: its preset builds them all through fuzz_targets.)
# git grep gathers the include and TMFrame lines, one awk program judges them all, so the check stays quick.
#
#   check_layers.sh              checks the tracked sources
#   check_layers.sh --judge      judges git grep -n style lines (file:line:text) read from standard input instead
#   check_layers.sh --self-test  plants a break of each rule and fails unless every one is caught
set -euo pipefail
cd "$(dirname "$0")/.."

judge() {
  awk '
BEGIN {
  n = split("platform:0 win32:0 vcl:0 core:1 marketdata:2 analytics:3 net:4 controls:5 formula:6 views:7 " \
            "board:8 charts:8 options:8 info:8 trading:9 commands:10 mainframe:11 startup:12", pairs, " ")
  for (i = 1; i <= n; i++) { split(pairs[i], kv, ":"); rank[kv[1]] = kv[2] }
  posix = "^(strings|unistd|fcntl|dirent|pthread|dlfcn|poll|netdb|termios|signal|spawn|semaphore|sched|syslog|pwd|grp|iconv|ifaddrs|sys/[^>]*|netinet/[^>]*|arpa/[^>]*|net/[^>]*)\\.h>"
}
{
  # file:line:text, where the text may hold colons of its own.
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2)
  line = rest; sub(/:.*/, "", line)
  text = substr(rest, length(line) + 2)
  top = file; sub(/\/.*/, "", top)
  shown = text; sub(/^[[:space:]]+/, "", shown)
  where = file ":" line ": " shown
}
text ~ /^[[:space:]]*#[[:space:]]*include/ {
  inc = text; sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*/, "", inc)
  if (inc ~ /^<(Q[A-Za-z]*|Qt[A-Za-z]*\/[^>]*)>/) {
    if (top != "platform") print where ": Qt header outside platform/"
  } else if (substr(inc, 1, 1) == "<" && substr(inc, 2) ~ posix) {
    if (top != "platform" && top != "tests" && top != "tools" && top != "bench") print where ": POSIX header in the system'"'"'s code"
  } else if (inc ~ /^"(platform\/)?testing\//) {
    if (file !~ /^(tests|tools|bench|platform\/testing)\//) print where ": test harness outside tests/, bench/ and tools/"
  } else if (inc ~ /^"[a-z0-9_]+\//) {
    target = substr(inc, 2); sub(/\/.*/, "", target)
    from = (top == "platform") ? 0 : ((top in rank) ? rank[top] : "")
    if (from != "" && (target in rank) && rank[target] + 0 > from + 0) print where ": " top "/ includes the higher layer " target "/"
    else if (from != "" && from + 0 > 0 && (target in rank) && target != top && rank[target] + 0 == from + 0)
      print where ": " top "/ includes " target "/ of its own layer"
  }
  next
}
# A definition starts at the line'"'"'s beginning (a return type or the class name itself) and does not end in ";".
text ~ /^[A-Za-z_]/ && text ~ /(^|[^A-Za-z_0-9])TMFrame::~?[A-Za-z_0-9]+[[:space:]]*\(/ {
  if (file !~ /^mainframe\/tmframe_[a-z0-9_]+\.cpp$/ && text !~ /;[[:space:]]*$/)
    print file ":" line ": a TMFrame:: body outside mainframe/tmframe_*.cpp"
}'
}

report() {
  local breaks
  breaks=$(sed '/^$/d')
  if [[ -n $breaks ]]; then
    echo "$breaks"
    echo "check_layers: $(wc -l <<<"$breaks") break(s) of the layer and build rules" >&2
    return 1
  fi
  echo "check_layers: every include keeps to the layers"
}

self_test() {
  # Each planted line breaks one rule and must be named; the clean lines must pass.
  local planted=(
    'board/report_view.cpp:3:#include "charts/tech_form.h"|board/ includes charts/ of its own layer'
    'charts/tech_form.cpp:4:#include "board/report_form.h"|charts/ includes board/ of its own layer'
    'core/text_case.cpp:2:#include "views/view_command.h"|core/ includes the higher layer views/'
    'views/view_helpers.cpp:5:#include <strings.h>|POSIX header in the system'"'"'s code'
    'board/report_view.cpp:6:#include <QWidget>|Qt header outside platform/'
    'charts/tech_form.cpp:7:#include "testing/harness.h"|test harness outside tests/, bench/ and tools/'
    'mainframe/frame_page.cpp:40:void TMFrame::PageClick(TObject* sender) {|a TMFrame:: body outside mainframe/tmframe_*.cpp'
  )
  local clean='board/report_view.cpp:3:#include "views/view_command.h"
tests/board/report_test.cpp:4:#include <strings.h>
platform/vcl/form.cpp:5:#include <QWidget>
mainframe/tmframe_pages.cpp:9:void TMFrame::PageClick(TObject* sender) {
mainframe/tmframe.h:12:    void PageClick(TObject* sender);
mainframe/frame_page.cpp:13:void TMFrame::PageClick(TObject* sender);'
  local failed=0 entry line want got
  for entry in "${planted[@]}"; do
    line=${entry%%|*} want=${entry#*|}
    got=$(judge <<<"$line")
    if [[ $got != *"$want"* ]]; then
      echo "check_layers self-test: not caught: $line (wanted: $want; got: ${got:-nothing})" >&2
      failed=1
    fi
  done
  got=$(judge <<<"$clean")
  if [[ -n $got ]]; then
    echo "check_layers self-test: clean lines flagged: $got" >&2
    failed=1
  fi
  # The whole command, not only its judge, fails on a planted break.
  if judge <<<"${planted[0]%%|*}" | report >/dev/null 2>&1; then
    echo "check_layers self-test: a break did not fail the check" >&2
    failed=1
  fi
  ((failed == 0)) && echo "check_layers self-test: every planted break is caught"
  return "$failed"
}

case "${1:-}" in
  --judge) judge | report ;;
  --self-test)
    status=0
    self_test || status=1
    ./scripts/check_floors.sh --self-test || status=1
    exit "$status"
    ;;
  "")
    # Two greps: one git grep of both patterns together runs ten times slower than the pair.
    sources=('*.h' '*.hpp' '*.c' '*.cc' '*.cpp')
    { git grep -nE '^[[:space:]]*#[[:space:]]*include' -- "${sources[@]}"
      git grep -nE '^[A-Za-z_].*\<TMFrame::~?[A-Za-z_0-9]+[[:space:]]*\(' -- "${sources[@]}" || true; } | judge | report && layers=0 || layers=1
    ./scripts/check_floors.sh && floors=0 || floors=1
    exit $((layers | floors))
    ;;
  *) echo "usage: $0 [--judge | --self-test]" >&2; exit 2 ;;
esac
