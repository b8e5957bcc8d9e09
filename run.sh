#!/usr/bin/env bash
# Installs what is missing, builds the release preset, lays out the runtime tree under run/ and starts the
# terminal against the local quote simulator, in China time.
# ./run.sh --screenshot FILE: on a screen of its own, logs in with the simulator's test account, lets the feed run
# five seconds in the main window, saves the screen as a PNG file and stops.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

screenshot=
if [ "${1:-}" = "--screenshot" ]; then
  if [ -z "${2:-}" ]; then
    echo "run.sh: --screenshot needs the PNG file to write" >&2
    exit 2
  fi
  screenshot=$(realpath -m "$2")
  shift 2
  # The screenshot is taken of a screen of our own, whatever display this session has.
  unset DISPLAY
fi

# Each step says what it does, so a first start that takes minutes shows where it is.
step() { echo "run.sh: $*" >&2; }

step "installing what is missing (scripts/install_deps.sh)"
./scripts/install_deps.sh
# The compiler cache serves this checkout from what another checkout folder compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
step "building the terminal, the quote simulator and what they ship (build/release)"
cmake --preset release >/dev/null
# Only what the runtime tree needs: the program, its libraries and stand-ins, the generated start page, icons and
# skins, and the simulator; the benchmarks of the preset are left to test.sh.
cmake --build --preset release -j "$(nproc)" \
  --target vexan dizidere acctbridge simtrader kcore simaccount start_page statement_icons message_art skins quotesim_server \
  infosite_writer

bin=build/release
step "laying out the runtime tree (run/)"
program=run/vexa/program
mkdir -p run/VexaUser "$program"/{skin,images,dump,update} run/vexa/cfg run/vexa/data
chmod 700 run/VexaUser

# A shipped file replaces its runtime copy only when the shipped one is newer, so a newer release's
# settings and system store arrive while later changes made in the runtime tree survive.
# Settings copies may hold secrets (usersetting.ini: the bridge password, the store keys): they are the user's
# alone, including copies an older run.sh made readable by all.
if [ -d dist/cfg ]; then
  (umask 077 && cp -ru dist/cfg/. run/vexa/cfg/)
  chmod 600 run/vexa/cfg/usersetting.ini 2>/dev/null || true
fi
# The drawing statements' icons are drawn by a tool at build time.
if [ -d "$bin"/cfg/Icon ]; then
  mkdir -p run/vexa/cfg/Icon
  cp -ru "$bin"/cfg/Icon/. run/vexa/cfg/Icon/
fi
# The start page is written by the page writer at build time.
[ -f "$bin"/cfg/vavuri0.ppg ] && cp -u "$bin"/cfg/vavuri0.ppg run/vexa/cfg/
[ -d dist/program ] && cp -ru dist/program/. "$program"/
# The program and its libraries, each finding the others beside itself in the program folder.
cmake --install "$bin" --prefix "$program" --component program >/dev/null
# The paper-trading account of the broker stand-in, in simtrader.acc beside it (the owner's alone, the password
# hashed, given on standard input): VX_SIM_TRADE_ACCOUNT=user=password, or demo with the password demo.
if [ ! -s "$program"/simtrader.acc ]; then
  trade_account=${VX_SIM_TRADE_ACCOUNT:-demo=demo}
  printf '%s\n' "${trade_account#*=}" |
    "$bin"/tools/simtrader/simaccount "$program"/simtrader.acc "${trade_account%%=*}" 1000000
  unset trade_account
fi

export TZ=Asia/Shanghai
# The quote simulator runs on the clock's trading day; the paper broker's contracts follow the same day.
export VX_SIM_MARKET_DAY=clock
export QT_QPA_PLATFORM=xcb
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$root/run/.xdg"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
export QT_ENABLE_HIGHDPI_SCALING=0
export QT_SCALE_FACTOR=1

xvfb_pid=
sim_pid=
web_pid=
vexan_pid=
cleanup() {
  [ -n "$vexan_pid" ] && kill "$vexan_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  [ -n "$web_pid" ] && kill "$web_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  display=:$(( 90 + RANDOM % 100 ))
  step "no display: starting Xvfb on $display"
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
  done
fi

# The simulator's account server knows one test account for the login form: VX_SIM_ACCOUNT=user=password, or
# demo with the password demo. It goes to the simulator in its environment, which only this user can read, never
# on its command line.
if [ -x "$bin"/tools/quotesim/quotesim ]; then
  sim_account=${VX_SIM_ACCOUNT:-demo=demo}
  step "starting the quote simulator on 127.0.0.1 (log: run/quotesim.log), test account ${sim_account%%=*}"
  sim_user=${sim_account%%=*}
  sim_password=${sim_account#*=}
  sim_log=run/quotesim.log
  VX_SIM_ACCOUNT="$sim_account" "$bin"/tools/quotesim/quotesim --serve-dir "$root/dist/cfg" --message-every 600 \
    >"$sim_log" &
  sim_pid=$!
  unset sim_account
  # The terminal starts only against a simulator that holds its ports; otherwise it would talk to whatever does.
  for _ in $(seq 300); do
    grep -q '^quotesim: ready' "$sim_log" 2>/dev/null && break
    if ! kill -0 "$sim_pid" 2>/dev/null; then
      sim_pid=
      echo "run.sh: the quote simulator could not start (see the lines above): another program may hold its" \
           "ports on 127.0.0.1; stop it and run again." >&2
      exit 1
    fi
    sleep 0.1
  done
  if ! grep -q '^quotesim: ready' "$sim_log" 2>/dev/null; then
    echo "run.sh: the quote simulator did not get ready within 30 s; not starting the terminal." >&2
    exit 1
  fi
fi

# The local web server: news, F10 pages, message and help pages written today from the synthetic market, served by
# nginx on 127.0.0.1 alone at the port the shipped settings name, as one process with its configuration, logs and
# temporary files under run/nginx; as root it runs as nobody when nobody can read the site.
web_port=8088
step "writing the local web site (run/www) and starting nginx on 127.0.0.1:$web_port (log: run/nginx/error.log)"
rm -rf run/www
mkdir -p run/nginx
"$bin"/tools/infosite/infosite --port "$web_port" --cfg "$root/dist/cfg" --site "$root/run/www" \
  --conf "$root/run/nginx/nginx.conf" --run "$root/run/nginx"
# The terminal's notice (帮助 › 免责条款) is read from the program folder.
cp run/www/notice.txt "$program"/notice.txt
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
nginx_cmd=("$nginx_bin" -p "$root/run/nginx" -e "$root/run/nginx/error.log" -c "$root/run/nginx/nginx.conf")
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  nobody_group=$(id -g nobody)
  if setpriv --reuid=nobody --regid="$nobody_group" --clear-groups -- test -r "$root/run/www/index.html"; then
    chown -R nobody run/nginx
    nginx_cmd=(setpriv --reuid=nobody --regid="$nobody_group" --clear-groups -- "${nginx_cmd[@]}")
  fi
fi
"${nginx_cmd[@]}" &
web_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$web_port") 2>/dev/null && break
  if ! kill -0 "$web_pid" 2>/dev/null; then
    web_pid=
    break
  fi
  sleep 0.1
done
if [ -z "$web_pid" ]; then
  echo "run.sh: the local web server could not start (see run/nginx/error.log; another program may hold port" \
       "$web_port): news, F10 and the help pages will say that they cannot be fetched." >&2
fi

step "starting the terminal (run/vexa/program/vexan)"
cd "$program"
if [ -z "$screenshot" ]; then
  # Not exec'd: the trap stops the simulator and the web server when the terminal ends.
  ./vexan "$@"
  exit
fi

# The windows of the terminal, by its process: "id width height" for each visible one.
windows() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$vexan_pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    echo "$id $WIDTH $HEIGHT $X $Y"
  done
}
# Waits up to the given seconds for a window at least that wide and high; prints "id x y".
wait_window() {
  local seconds=$1 min_width=$2 min_height=$3 id width height x y
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$vexan_pid" 2>/dev/null || return 1
    while read -r id width height x y; do
      if [ "$width" -ge "$min_width" ] && [ "$height" -ge "$min_height" ]; then
        echo "$id $x $y"
        return 0
      fi
    done < <(windows)
    sleep 0.1
  done
  return 1
}

# The speed test of a first start is counted as done today, so the login form comes up at once.
today=$(date +%Y%m%d)
if grep -q '^LastSpeedTestData=' SERVER.INI; then
  sed -i "s/^LastSpeedTestData=.*/LastSpeedTestData=$today\r/" SERVER.INI
else
  sed -i "s/^\[SpeedTest\]\r\?$/&\nLastSpeedTestData=$today\r/" SERVER.INI
fi

./vexan "$@" &
vexan_pid=$!
if ! login=$(wait_window 60 700 400); then
  echo "run.sh: the login form did not show within 60 s; no screenshot taken." >&2
  exit 1
fi
read -r login_id login_x login_y <<<"$login"
# The name field, then Enter, the password (read from standard input, never a command line), Enter.
xdotool mousemove --sync $((login_x + 566)) $((login_y + 123)) click 1
sleep 0.3
# A name kept from an earlier login is cleared first.
xdotool key End key --repeat 40 BackSpace
printf 'type --delay 30 %s\n' "$sim_user" | xdotool -
xdotool key Return
printf 'type --delay 30 %s\n' "$sim_password" | xdotool -
xdotool key Return
unset sim_user sim_password
if ! wait_window 60 1900 1060 >/dev/null; then
  echo "run.sh: the main window did not show within 60 s of the login; no screenshot taken." >&2
  exit 1
fi
sleep 5
import -window root "$screenshot"
echo "run.sh: screenshot saved to $screenshot" >&2
