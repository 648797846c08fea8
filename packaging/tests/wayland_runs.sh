#!/usr/bin/env bash
# Runs a Quillon program natively under Wayland: a private headless weston
# (its own socket and XDG_RUNTIME_DIR), GDK_BACKEND=wayland and no X display
# at all, so any X11-only call on the way to the first frame fails. Checks
#   - the window titled "Quillon" becomes a toplevel that the compositor
#     shows on its output (weston's protocol log: wl_surface.enter),
#   - its picture carries the skin (a screenshot through weston's
#     screenshooter has thousands of colours on a one-colour desktop),
#   - SIGTERM ends the program with 0,
#   - GTK and GLib print no warnings or criticals, apart from the one GTK
#     gives at start-up when the compositor has no seat (headless weston
#     has no input devices; a desktop always has a seat) and GDK's note
#     that a window without a parent cannot be placed by the program
#     (Wayland leaves the main window's place to the compositor).
#
#   wayland_runs.sh <program> [folder to keep the screenshot and logs in]
#
# Exit status: 0 passed, 1 failed, 77 skipped (weston or Python's PIL is
# missing, or weston cannot start here).
set -uo pipefail

program=${1:?usage: wayland_runs.sh <program> [keep folder]}
keep=${2:-}
# The system's Python, which has PIL (scripts/setup installs python3-pil).
python=/usr/bin/python3
for tool in weston weston-screenshooter "$python"; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
"$python" -c 'import PIL' 2>/dev/null || { echo "skipped: $python has no PIL"; exit 77; }
[[ -x "$program" ]] || { echo "FAIL: $program is not a program" >&2; exit 1; }
# It runs from / below, so that nothing is found through the working
# folder; a launcher link stays a link.
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"

# Seconds for each wait; generous for a sanitizer build on a busy machine.
timeout_s=60

work=$(mktemp -d)
weston_pid=""
quillon_pid=""
follow_pid=""
cleanup() {
  [[ -n "$follow_pid" ]] && kill "$follow_pid" 2>/dev/null
  [[ -n "$quillon_pid" ]] && kill -KILL "$quillon_pid" 2>/dev/null
  [[ -n "$weston_pid" ]] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  if [[ -n "$keep" ]]; then
    mkdir -p "$keep" && cp -f "$work"/*.log "$work"/shots/*.png "$keep"/ 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/common.sh"

private_home "$work"
mkdir -p "$work/shots"
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET QUILLON_SIM_LOG QUILLON_SIM_CONTROL

# A one-colour desktop without the panel, so that the screenshot's colours
# are the window's.
cat >"$work/weston.ini" <<'EOF'
[core]
idle-time=0

[shell]
background-color=0xff203040
panel-position=none
locking=false
EOF

# --debug lets the screenshooter in; the "proto" scope logs every request
# and event, which is how the map is seen; pixman renders the output.
socket="quillon-$$"
weston --backend=headless-backend.so --use-pixman --width=1920 --height=1080 \
  --socket="$socket" --config="$work/weston.ini" --debug --logger-scopes=log,proto \
  --log="$work/weston.log" >"$work/weston-out.log" 2>&1 &
weston_pid=$!

# Follows a growing log until the awk program given exits; stops early when
# the process named ends.
follow() { # <log> <pid> <awk program>
  local status
  exec {stream}< <(exec timeout "$timeout_s" tail -n +1 -F --pid="$2" "$1" 2>/dev/null)
  follow_pid=$!
  awk "$3" <&"$stream"
  status=$?
  kill "$follow_pid" 2>/dev/null
  follow_pid=""
  exec {stream}<&-
  return $status
}

# weston listens on its socket before it loads the shell, whose client it
# then launches.
if ! follow "$work/weston.log" "$weston_pid" \
  '/launching .*weston-desktop-shell/ { found = 1; exit 0 } END { exit !found }' ||
  [[ ! -S "$work/runtime/$socket" ]]; then
  cat "$work/weston-out.log" "$work/weston.log" 2>/dev/null | tail -n 20
  echo "skipped: weston could not start a headless compositor"
  exit 77
fi

(cd / && exec env WAYLAND_DISPLAY="$socket" GDK_BACKEND=wayland QUILLON_SIMULATE=wired \
  "$program") >"$work/quillon.log" 2>&1 &
quillon_pid=$!

# The map: the surface behind the toplevel titled "Quillon" enters the
# output. Object ids are per client, so every key carries the client.
if ! follow "$work/weston.log" "$quillon_pid" '
  match($0, /client [0-9a-fx]+ /) { client = substr($0, RSTART + 7, RLENGTH - 8) }
  / rq xdg_wm_base@[0-9]+\.get_xdg_surface\(/ {
    split($0, ids, /@/); xdg = ids[3] + 0; surface = ids[4] + 0
    surface_of[client, xdg] = surface
  }
  / rq xdg_surface@[0-9]+\.get_toplevel\(/ {
    split($0, ids, /@/); toplevel_of[client, ids[3] + 0] = surface_of[client, ids[2] + 0]
  }
  / rq xdg_toplevel@[0-9]+\.set_title\("Quillon"\)/ {
    split($0, ids, /@/); wanted[client, toplevel_of[client, ids[2] + 0]] = 1
  }
  / ev wl_surface@[0-9]+\.enter\(/ {
    split($0, ids, /@/); if ((client, ids[2] + 0) in wanted) { found = 1; exit 0 }
  }
  END { exit !found }'; then
  cat "$work/quillon.log" >&2
  echo "FAIL: no window titled Quillon was shown within ${timeout_s}s" >&2
  exit 1
fi

# The first frames have been committed; give the painting a moment, as the
# X11 tests do, then look at the output.
sleep 1
if (cd "$work/shots" && WAYLAND_DISPLAY="$socket" timeout "$timeout_s" weston-screenshooter \
  >"$work/screenshooter.log" 2>&1); then
  shot=$(ls "$work"/shots/*.png 2>/dev/null | head -n1)
  colours=$("$python" -c 'import sys
from PIL import Image
print(len(Image.open(sys.argv[1]).convert("RGB").getcolors(1 << 24)))' "$shot" 2>&1)
  # The skin gives the window about 4000 colours; plain fills and text
  # without it give a few hundred.
  ((colours > 2000)) 2>/dev/null || fail "the output shows $colours colours: window not drawn"
else
  fail "weston-screenshooter: $(cat "$work/screenshooter.log")"
fi

kill -TERM "$quillon_pid"
status=0
wait "$quillon_pid" || status=$?
quillon_pid=""
((status == 0)) || fail "the program ended with $status after SIGTERM"

# GTK and GLib warnings, but not the two expected here (see above).
noise=$(grep -E '(CRITICAL|WARNING|Gdk-Message|Gtk-Message)' "$work/quillon.log" |
  grep -v -e "gdk_seat_get_keyboard: assertion 'GDK_IS_SEAT (seat)' failed" \
    -e 'is a temporary window without parent, application will not be able to position it')
[[ -z "$noise" ]] || fail "warnings on standard error: $noise"

if ((failures > 0)); then
  echo "--- program output" >&2
  cat "$work/quillon.log" >&2
  exit 1
fi
echo "$(basename "$program"): mapped its window under Wayland and ended with 0"
