#!/bin/sh
# Screenshot of a window built from the skin, under Xvfb:
#   tests/duilib/screenshot.sh <kit_skin_demo> <out.png>
set -e
demo="$1"
out="${2:-kit-skin-screenshot.png}"
xvfb-run -a -s "-screen 0 1360x880x24" sh -c "
  QT_QPA_PLATFORM=xcb '$demo' 5 &
  pid=\$!
  sleep 3
  import -window root '$out'
  wait \$pid
"
test -s "$out"
# A picture of one colour means no window was drawn.
colours=$(convert "$out" -format '%k' info:)
test "$colours" -gt 20
echo "screenshot: $out ($colours colours)"
