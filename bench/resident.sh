#!/usr/bin/env bash
# What the resident program costs at rest, measured from outside on the real program: CPU (share
# of one core), private dirty memory and thread wakeups over a quiet window. Several builds can be
# measured side by side in one run, so every one of them sees the same load on the machine.
#
#   bench/resident.sh [-m headless|window|tray|board] [-t seconds] [-s settle] [-k style] label=program ...
#
#   headless  no display: the program as it runs on a server
#   window    under Xvfb with the main window open
#   tray      under Xvfb, the main window opened and then closed with its own close button
#   board     under Xvfb, the main window closed and the second-screen board on a 1920 × 480 display
#
# Every program gets its own home and XDG folders, its own session bus (dbus-run-session) and,
# with a display, its own Xvfb. The local server listens on a free port (QUORVEL_WEB_CONG=0) and
# the service address points at a closed local port, so nothing touches port 3696, the real home
# or a real host.
set -euo pipefail

mode=headless
secs=120
settle=20
style=toi
while getopts "m:t:s:k:" o; do
  case $o in
    m) mode=$OPTARG ;;
    t) secs=$OPTARG ;;
    s) settle=$OPTARG ;;
    k) style=$OPTARG ;;
    *) sed -n '2,17p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { sed -n '2,17p' "$0"; exit 2; }
case $mode in headless | window | tray | board) ;; *) echo "unknown mode $mode" >&2; exit 2 ;; esac

. "$(dirname "$0")/program-common.sh"

free_display() {
  local n=$((100 + RANDOM % 800))
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  echo "$n"
}

# One line per thread: id, name, voluntary context switches (each is one sleep, so one wakeup)
# and time on a CPU in nanoseconds. Involuntary switches are the machine's load taking the CPU
# away, not the thread's doing.
switches() {
  local t id name v c
  for t in /proc/"$1"/task/*; do
    id=${t##*/}
    name=$(tr ' ' '_' < "$t/comm" 2>/dev/null) || continue
    v=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status" 2>/dev/null) || continue
    read -r c _ < "$t/schedstat" 2>/dev/null || continue
    echo "$id $name $v $c"
  done
}

declare -A pid home disp
read_programs "$@"

start() {
  local label=$1 h="$work/$1"
  home[$label]=$h
  local env=(QUORVEL_WEB_CONG=0)
  if [ "$mode" != headless ]; then
    local n
    n=$(free_display)
    # The board's display: the size the board bench measures.
    local screen=1920x1080x24
    [ "$mode" = board ] && screen=1920x480x24
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
    pids_to_stop+=($!)
    disp[$label]=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    env+=(DISPLAY=":$n")
  fi
  if [ "$mode" = board ]; then
    mkdir -p "$h/data/Quorvel"
    # Xvfb's one screen, as the program names it.
    printf '{"bangBat":true,"bangMan":"%s","bangMau":"%s"}\n' "${BOARD_SCREEN:-screen 1920x480}" "$style" \
      > "$h/data/Quorvel/cai-dat.json"
  fi
  launch_program "$label" "${env[@]}"
  pid[$label]=$started_pid
}

close_window() {
  local label=$1 w="" c X Y WIDTH HEIGHT
  local screen
  screen=$(DISPLAY=${disp[$label]} xdotool getdisplaygeometry)
  # The main window, not the board that covers the whole display.
  for c in $(DISPLAY=${disp[$label]} xdotool search --sync --onlyvisible --pid "${pid[$label]}" 2>/dev/null); do
    eval "$(DISPLAY=${disp[$label]} xdotool getwindowgeometry --shell "$c")"
    [ "$WIDTH $HEIGHT" = "$screen" ] && continue
    w=$c
    break
  done
  [ -n "$w" ] || { echo "$label: no window to close" >&2; return; }
  # On the board's short display the window reaches above the top and lies under the board: it
  # is brought where its close button can be clicked.
  if [ "$Y" -lt 0 ]; then
    DISPLAY=${disp[$label]} xdotool windowmove --sync "$w" "$X" 0
    Y=0
  fi
  DISPLAY=${disp[$label]} xdotool windowraise "$w"
  sleep 0.3
  # The close button, the first of the three round buttons at the top bar's leading end.
  DISPLAY=${disp[$label]} xdotool mousemove $((X + 20)) $((Y + 20)) click 1
  sleep 0.5
  DISPLAY=${disp[$label]} xdotool mousemove 0 0
}

for l in "${labels[@]}"; do start "$l"; done
echo "mode $mode, settling ${settle}s, then measuring ${secs}s; programs run side by side:"
for l in "${labels[@]}"; do echo "  $l: ${prog[$l]} (pid ${pid[$l]})"; done
if [ "$mode" = tray ] || [ "$mode" = board ]; then
  sleep 5
  for l in "${labels[@]}"; do close_window "$l"; done
fi
sleep "$settle"

declare -A cpu0 wall0
for l in "${labels[@]}"; do
  switches "${pid[$l]}" > "$work/$l.sw0"
  cpu0[$l]=$(cpu_ns "${pid[$l]}")
  wall0[$l]=$(date +%s%N)
done
sleep "$secs"
for l in "${labels[@]}"; do
  cpu1=$(cpu_ns "${pid[$l]}")
  wall1=$(date +%s%N)
  switches "${pid[$l]}" > "$work/$l.sw1"
  dirty=$(awk '/^Private_Dirty/ {print $2}' /proc/"${pid[$l]}"/smaps_rollup)
  rss=$(awk '/^Rss/ {print $2}' /proc/"${pid[$l]}"/smaps_rollup)
  span=$((wall1 - wall0[$l]))
  echo
  awk -v l="$l" -v c=$((cpu1 - cpu0[$l])) -v s="$span" -v d="$dirty" -v r="$rss" 'BEGIN {
    printf "%s: CPU %.3f %% of one core, private dirty %.1f MB, RSS %.1f MB\n", l, 100 * c / s, d / 1024, r / 1024 }'
  # Wakeups a second and share of a core per thread over the window (threads present at both ends).
  join <(sort "$work/$l.sw0") <(sort "$work/$l.sw1") |
    awk -v s="$span" '{ r = ($6 - $3) * 1e9 / s; c = 100 * ($7 - $4) / s
      printf "    %-16s %6.2f wakeups/s %7.4f %% CPU\n", $2, r, c }' | sort -k2 -rn
  # The session bus writes there too; its lines are not the program's.
  grep -v '^dbus-daemon\[' "${home[$l]}/stderr" > "$work/$l.err" || true
  if [ -s "$work/$l.err" ]; then
    echo "    standard error:"
    sort "$work/$l.err" | uniq -c | sed 's/^/     /' | head -20
  else
    echo "    standard error: nothing"
  fi
done
