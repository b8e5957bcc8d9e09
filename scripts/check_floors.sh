#!/usr/bin/env bash
# Checks the floors inside trading/: every module (a header and its source, by their common name) stands on one floor
# of the table below, includes only modules of its own floor or the floors under it, and no modules include each
# other round a circle. A new file gets its floor here, or the check names it.
#
#   check_floors.sh              checks the tracked sources
#   check_floors.sh --judge      judges lines read from standard input instead: "file::" names a file, and
#                                "file:line:text" (git grep -n style) an include in it
#   check_floors.sh --self-test  plants a break of each rule and fails unless every one is caught
set -euo pipefail
cd "$(dirname "$0")/.."

# The floors, lowest first. A module reads only what stands on its own floor or under it.
floors() {
  cat <<'EOF'
1 vocabulary and records: the broker library's records, calls and codes, the session's state, the frame's views
trade_records trade_event_codes trading_page trader_seats trader_api trade_session trade_events_view trade_frame
trade_layout trade_nav trade_focus trade_hooks trade_window trade_sort trade_words trade_shortcuts trade_log
trading_settings trade_init local_link settle_statements settle_cache settle_walk settle_report
2 stores and rules: the stores, the order panels' rules, the stop files, the login and account pages' rules
trade_stores contract_list insert_order condition_orders order_entry option_pages quick_order position_figures
stop_orders trade_timer trade_login account_pages
3 engine: the dispatcher, the lists, the position book, the automatic orders and the settlement pages
trade_lists pending_orders position_book order_scripts auto_confirm quick_close stop_monitor condition_triggers
trade_settle trade_events trade_events_bank trade_events_login trade_events_notice trade_events_trades
4 the area: the whole trading area made of the engine's parts
trade_area trade_area_init
5 dialogs and entries: the dialogs and the senders that take the whole area
option_dlg order_send set_condition_order_dlg stop_dialog_list set_stop_order_dlg tongji_dlg cfmmc_form
EOF
}

judge() {
  awk -v table="$(floors)" '
BEGIN {
  n = split(table, rows, "\n")
  for (i = 1; i <= n; i++) {
    if (rows[i] ~ /^[0-9]+ /) { floor = rows[i] + 0; continue }
    m = split(rows[i], names, " ")
    for (j = 1; j <= m; j++) { rank[names[j]] = floor; listed[names[j]] = 0 }
  }
}
function module(path) { sub(/^.*\//, "", path); sub(/\.[a-z]+$/, "", path); return path }
{
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2)
  line = rest; sub(/:.*/, "", line)
  text = substr(rest, length(line) + 2)
  if (file !~ /^trading\/[^\/]+$/) next
  from = module(file)
  if (!(from in rank)) { if (!(from in unplaced)) print file ": trading/" from " stands on no floor of scripts/check_floors.sh"; unplaced[from] = 1; next }
  listed[from] = 1
  if (line == "") next
  inc = text; sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*/, "", inc)
  if (inc !~ /^"trading\/[^\/"]+\.h"/) next
  to = inc; sub(/^"trading\//, "", to); sub(/\.h".*$/, "", to)
  if (to == from || !(to in rank)) next
  where = file ":" line
  if (rank[to] > rank[from]) { print where ": " from " (floor " rank[from] ") includes " to " of the higher floor " rank[to]; next }
  if (!((from SUBSEP to) in edge)) { edge[from, to] = where; outs[from]++; ins[to]++ }
}
END {
  for (m in listed) if (!listed[m]) print "scripts/check_floors.sh: " m " has a floor but no file in trading/"
  # Peel off every module that includes nothing left, then every one nothing left includes: what stays is on a circle.
  for (m in rank) alive[m] = 1
  do {
    changed = 0
    for (m in alive) if (!outs[m] || !ins[m]) {
      delete alive[m]; changed = 1
      for (k in edge) { split(k, ft, SUBSEP); if (ft[1] == m || ft[2] == m) { outs[ft[1]]--; ins[ft[2]]--; delete edge[k] } }
    }
  } while (changed)
  for (k in edge) { split(k, ft, SUBSEP); print edge[k] ": " ft[1] " includes " ft[2] " round a circle of trading/ modules" }
}' | sort
}

report() {
  local breaks
  breaks=$(sed '/^$/d')
  if [[ -n $breaks ]]; then
    echo "$breaks"
    echo "check_floors: $(wc -l <<<"$breaks") break(s) of the floors of trading/" >&2
    return 1
  fi
  echo "check_floors: every trading/ module keeps to its floor, no circle"
}

self_test() {
  # Each planted set of lines breaks one rule and must be named; the clean lines must pass.
  local planted=(
    'trading/trade_records.h:9:#include "trading/trade_area.h"|trade_records (floor 1) includes trade_area of the higher floor 4'
    'trading/trade_lists.cpp:7:#include "trading/pending_orders.h"
trading/pending_orders.cpp:8:#include "trading/trade_lists.h"|trade_lists includes pending_orders round a circle'
    'trading/new_thing.cpp::|trading/new_thing stands on no floor'
  )
  local clean='trading/trade_area.cpp:5:#include "trading/trade_lists.h"
trading/trade_lists.cpp:6:#include "trading/trade_records.h"
trading/pending_orders.cpp:8:#include "trading/trade_lists.h"
trading/trade_lists.cpp:9:#include <vector>
trading/trade_lists.h:4:#include "win32/wintypes.h"
mainframe/tmframe.h:3:#include "trading/trade_area.h"'
  local failed=0 entry lines want got
  for entry in "${planted[@]}"; do
    lines=${entry%%|*} want=${entry#*|}
    got=$(judge <<<"$lines" | grep -v 'has a floor but no file' || true)
    if [[ $got != *"$want"* ]]; then
      echo "check_floors self-test: not caught: $lines (wanted: $want; got: ${got:-nothing})" >&2
      failed=1
    fi
  done
  got=$(judge <<<"$clean" | grep -v 'has a floor but no file' || true)
  if [[ -n $got ]]; then
    echo "check_floors self-test: clean lines flagged: $got" >&2
    failed=1
  fi
  # A module in the table without a file is named too.
  got=$(judge <<<"$clean")
  if [[ $got != *"trade_stores has a floor but no file"* ]]; then
    echo "check_floors self-test: a table entry without a file was not named" >&2
    failed=1
  fi
  # The whole command, not only its judge, fails on a planted break.
  if judge <<<"${planted[0]%%|*}" | report >/dev/null 2>&1; then
    echo "check_floors self-test: a break did not fail the check" >&2
    failed=1
  fi
  ((failed == 0)) && echo "check_floors self-test: every planted break is caught"
  return "$failed"
}

case "${1:-}" in
  --judge) judge | report ;;
  --self-test) self_test ;;
  "")
    { git ls-files -- 'trading/*.h' 'trading/*.cpp' | sed 's/$/::/'
      git grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"trading/' -- 'trading/*.h' 'trading/*.cpp' || true; } | judge | report
    ;;
  *) echo "usage: $0 [--judge | --self-test]" >&2; exit 2 ;;
esac
