#!/usr/bin/env bash
# Makes the screenshots of the manual (the PNG files beside this script) from the built program:
# the program runs on a copy of the bundled data set on a private X server, is driven through its
# menus with xdotool, and each window is saved with ImageMagick's import.
#
# Usage, from anywhere, after building: data/manual/make_screenshots.sh [BUILD_FOLDER]
# (default: build/ of the repository). Needs xvfb, xdotool and imagemagick
# (apt-get install -y xvfb xdotool imagemagick); the tests do not run it.
#
# Window positions and the click points below are those of the windows at their default sizes
# (96 dpi): the Start button of the main window, and pixels of the demo image in the image window.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
for c in Xvfb xdotool import convert; do
  command -v "$c" >/dev/null || { echo "missing $c: apt-get install -y xvfb xdotool imagemagick" >&2; exit 2; }
done
[ -x "$build/bin/kemu4" ] || { echo "no program $build/bin/kemu4: build first" >&2; exit 2; }

# A program folder of its own, laid out as the build lays it out, so that nothing the program
# saves on exit touches the build or the repository.
work=$(mktemp -d)
cp "$build/bin/kemu4" "$work/"
cp -r "$root/data" "$work/data"
mv "$work/data/KEMU4.INI" "$work/KEMU4.INI"

export DISPLAY=:$((50 + RANDOM % 400))
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
sleep 1

# The id of the shown window with exactly this title, once it is there.
window() {
  local id=""
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
  echo "no window \"$1\"" >&2
  exit 1
}
save() {  # window id, file name
  import -window "$1" "$here/$2"
  echo "saved data/manual/$2"
}
# Keys to the main window (without a window manager it gets the focus back only when asked).
keys() {
  xdotool windowfocus --sync "$main"
  sleep 0.3
  xdotool key "$@"
}
# A dialog opened by the keys, saved, then closed with Esc (Cancel).
dialog() {  # title, file name, keys...
  local title=$1 file=$2
  shift 2
  keys "$@"
  local id
  id=$(window "$title")
  sleep 1
  save "$id" "$file"
  xdotool key Escape
  sleep 0.5
}

(cd "$work" && QT_QPA_PLATFORM=xcb exec ./kemu4) &
program=$!
main=$(window KEMU4)
sleep 2

# The dialogs as the settings fill them (File > Load would change the folder of a file series).
dialog "Model options" model_options.png alt+o m
dialog "Fit tuning" fit_tuning.png alt+o i t
dialog "Fit parameters" fit_parameters.png alt+o i p
dialog "Data format" data_format.png alt+o Down Down Down Return
dialog "2D options" image_options.png alt+o Up Return

# File > Load proposes the measurement of the settings, data/example_Rrs.txt; then Start fits it.
keys alt+f l
window "Load spectrum" >/dev/null
sleep 0.5
xdotool key Return
sleep 1.5
xdotool mousemove --window "$main" 424 572 click 1
sleep 5
save "$main" main_window.png

# File > Load image proposes the image of the settings, data/demo_image.bil. The image window
# opens at the top left; moved beside the main window, a click on pixel (10, 20) shows its
# spectrum in the plot, and the mouse then rests on pixel (25, 12). The image lies 50 pixels
# from the window's left edge.
keys alt+f Down Return
window "Load image" >/dev/null
sleep 0.5
xdotool key Return
image=$(window demo_image.bil)
xdotool windowmove --sync "$image" 1010 0
sleep 1
xdotool mousemove --window "$image" 60 20 click 1
sleep 2
xdotool mousemove --window "$image" 75 12
sleep 1
# The window of a 48 x 32 pixel image is small: it is saved at three times its size.
import -window "$image" png:- | convert - -filter point -resize 300% "$here/image_window.png"
echo "saved data/manual/image_window.png"
save "$main" main_window_image.png
