#!/usr/bin/env bash
# Builds the Debian package from an already built tree, unpacks it with
# dpkg-deb -x into a temporary root and checks it as a user would meet it:
# the control fields, every installed file, the shared libraries resolved
# from the package itself, and the installed program started through its
# launcher under a private Xvfb with the simulated keyboard, which must map
# its window from its config.xml and skin, create its database and end
# with 0; then the same launcher under a headless Wayland compositor
# (wayland_runs.sh).
#
#   package_runs.sh <build folder> [cpack command]
#
# Exit status: 0 passed, 1 failed, 77 skipped (a needed tool is missing).
set -uo pipefail

build=$(cd "${1:?usage: package_runs.sh <build folder> [cpack]}" && pwd)
cpack=${2:-cpack}
# The system's Python, which has PIL (scripts/setup installs python3-pil).
python=/usr/bin/python3
for tool in "$cpack" dpkg-deb dpkg-shlibdeps Xvfb xdotool "$python"; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=""
quillon_pid=""
cleanup() {
  [[ -n "$quillon_pid" ]] && kill -KILL "$quillon_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/common.sh"

# --- the package --------------------------------------------------------
if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
debs=("$work"/out/quillon_*.deb)
[[ -f "${debs[0]}" ]] || { echo "FAIL: no quillon_*.deb in $work/out" >&2; ls -R "$work/out" >&2; exit 1; }
deb=${debs[0]}

[[ "$(dpkg-deb -f "$deb" Package)" == quillon ]] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
# Dependencies come from the linked libraries, not from a hand-kept list.
for lib in libc6 libgtk-3-0 libsqlite3-0 libudev1; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
scripts=$(dpkg-deb -I "$deb")
for script in postinst postrm; do
  [[ "$scripts" == *" $script "* ]] || fail "control archive lacks $script"
done

root="$work/root"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x" >&2; exit 1; }
program="$root/usr/lib/quillon"
for file in quillon config.xml layouts/Q400.xml language/1033.lan skins/theme1/Quillon.ico \
            driver/quillon-driver; do
  [[ -f "$program/$file" ]] || fail "missing $program/$file"
done
for file in usr/share/applications/quillon.desktop usr/share/icons/hicolor/48x48/apps/quillon.png \
            usr/share/doc/quillon/copyright usr/share/doc/quillon/changelog.gz \
            usr/share/doc/quillon/user-guide.md usr/share/man/man1/quillon.1.gz; do
  [[ -s "$root/$file" ]] || fail "missing $file"
done
rules=$(find "$root" -path '*/udev/rules.d/70-quillon.rules')
[[ -n "$rules" ]] && grep -q 'TAG+="uaccess"' "$rules" || fail "no udev rules giving the user access"
[[ -n "$(find "$root" -path '*/modules-load.d/quillon-uinput.conf')" ]] || fail "no uinput module line"
[[ -x "$program/driver/quillon-driver" ]] || fail "driver helper not executable"
[[ "$(readlink -f "$root/usr/bin/quillon")" == "$(readlink -f "$program/quillon")" ]] ||
  fail "usr/bin/quillon does not lead to the program"

# Every shared library resolves, and the toolkit's comes from the package.
libs=$(ldd "$program/quillon" 2>&1)
[[ "$libs" != *"not found"* ]] || fail "unresolved libraries: $libs"
if [[ -f "$build/bin/libvellumui.so" ]]; then
  [[ -f "$program/libvellumui.so" ]] || fail "libvellumui.so is not beside the program"
  grep -q "libvellumui.so => $program/libvellumui.so" <<<"$libs" ||
    fail "libvellumui.so does not resolve to the program folder: $libs"
fi

# --- the installed program ------------------------------------------------
private_home "$work"
export QUILLON_SIMULATE=wired
unset WAYLAND_DISPLAY QUILLON_SIM_LOG QUILLON_SIM_CONTROL LD_LIBRARY_PATH

# -noreset: no server reset (refusing clients) between xdotool calls.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display=""
read -r -t 30 display <"$work/display"
[[ -n "$display" ]] || { echo "skipped: Xvfb did not start"; cat "$work/xvfb.log"; exit 77; }
export DISPLAY=":$display"

# Run from another folder so nothing is found through the working folder.
(cd / && exec "$root/usr/bin/quillon") >"$work/quillon.log" 2>&1 &
quillon_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$quillon_pid" 2>/dev/null | head -n1)
if [[ -z "$window" ]]; then
  cat "$work/quillon.log" >&2
  echo "FAIL: the installed program mapped no window within 60 s" >&2
  exit 1
fi

# config.xml was read: the window bears its software name, and the
# database is named after its keyboard.
[[ "$(xdotool getwindowname "$window")" == Quillon ]] || fail "window name is not Quillon"
[[ -n "$(find "$work/data" -name '?*_data_v2.db' -print -quit)" ]] ||
  fail "no keyboard database under XDG_DATA_HOME"

# The skin was found: its pictures give the window thousands of colours
# (about 4000), where plain fills and text without them give a few hundred.
if [[ -x "$build/bin/quillon_screenshot" ]]; then
  eval "$(xdotool getwindowgeometry --shell "$window")"
  sleep 1
  if "$build/bin/quillon_screenshot" "$X" "$Y" "$WIDTH" "$HEIGHT" "$work/window.png" >/dev/null; then
    colours=$("$python" -c 'import sys
from PIL import Image
print(len(Image.open(sys.argv[1]).convert("RGB").getcolors(1 << 24)))' "$work/window.png")
    ((colours > 2000)) || fail "the window has only $colours colours: skin not drawn"
  else
    fail "no screenshot of the window"
  fi
fi

kill -TERM "$quillon_pid"
status=0
wait "$quillon_pid" || status=$?
quillon_pid=""
((status == 0)) || fail "the installed program ended with $status"

# --- the installed program under Wayland ------------------------------------
kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
xvfb_pid=""
"$(dirname "$0")/wayland_runs.sh" "$root/usr/bin/quillon" "$build/wayland/package"
case $? in
  0) ;;
  77) echo "note: the Wayland run was skipped (see above)" ;;
  *) fail "the installed program under Wayland" ;;
esac
if ((failures > 0)); then
  cat "$work/quillon.log" >&2
  exit 1
fi
echo "package $(basename "$deb"): installed and ran"
