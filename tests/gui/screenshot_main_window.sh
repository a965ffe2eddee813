#!/usr/bin/env bash
# Screenshot of the main window under Xvfb after Start with the bundled settings: the program is
# started on a private X server, Start clicked, the forward series left to finish, the screen
# saved as OUT.png. Run from the repository root after building; needs xvfb, imagemagick, xdotool.
# Usage: tests/gui/screenshot_main_window.sh OUT.png
set -u
out=${1:?usage: screenshot_main_window.sh OUT.png}
display=:$((50 + RANDOM % 400))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$program" "$xvfb" 2>/dev/null' EXIT
sleep 1
DISPLAY=$display QT_QPA_PLATFORM=xcb build/bin/kemu4 &
program=$!
sleep 3
# The Start button of the window at its default place (top left of the screen, 96 dpi).
DISPLAY=$display xdotool mousemove 424 572 click 1
sleep 8
DISPLAY=$display import -window root "$out" && echo "saved $out"
