#!/usr/bin/env bash
# Checks the include rules of the layers over the tracked sources, and lists every break:
#  - a system folder includes only its own layer and the layers below it (platform → core → marketdata → analytics →
#    net → controls → formula → views → board, charts, options, info → trading → commands → mainframe → startup;
#    folders named together form one layer);
#  - folders of one layer never include each other (board/ and charts/ meet only through a lower layer or above);
#  - Qt headers are included only under platform/; POSIX headers (strings.h among them) only under platform/ and in
#    the tooling (tests/, tools/, bench/), whose peers and stand-ins are real programs;
#  - the test harness (platform/testing) is included only by tests/, bench/ and tools/;
#  - a TMFrame:: member is defined only in a mainframe/tmframe_*.cpp file, so the frame's parts stay findable.
# (That every fuzz target is built, the fuzz configure checks: its preset builds them all through fuzz_targets.)
# One pass of git grep over the include lines, judged by one awk program, so the check stays quick.
set -euo pipefail
cd "$(dirname "$0")/.."

breaks=$(git grep -nE '^[[:space:]]*#[[:space:]]*include' -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp' | awk '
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
}')

# A definition starts at the line's beginning (a return type or the class name itself) and does not end in ';'.
breaks+=$'\n'$(git grep -nE '^[A-Za-z_].*\<TMFrame::~?[A-Za-z_0-9]+[[:space:]]*\(' -- '*.h' '*.hpp' '*.cc' '*.cpp' |
  awk '{ file = $0; sub(/:.*/, "", file); line = substr($0, length(file) + 2); sub(/:.*/, "", line)
         text = $0; sub(/[[:space:]]*$/, "", text) }
       file !~ /^mainframe\/tmframe_[a-z0-9_]+\.cpp$/ && text !~ /;$/ {
         print file ":" line ": a TMFrame:: body outside mainframe/tmframe_*.cpp" }')

breaks=$(sed '/^$/d' <<<"$breaks")
if [[ -n $breaks ]]; then
  echo "$breaks"
  echo "check_layers: $(wc -l <<<"$breaks") break(s) of the layer and build rules" >&2
  exit 1
fi
echo "check_layers: every include keeps to the layers"
