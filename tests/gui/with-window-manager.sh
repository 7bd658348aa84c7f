#!/bin/sh
# Runs a command on the X server of xvfb-run with a window manager (openbox) managing its
# windows, as a desktop would: windows are placed and framed by the manager, not by the program.
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
# The manager is ready once it has claimed the screen's window manager selection.
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
ORVANE_WINDOW_MANAGER=openbox "$@"
status=$?
kill "$manager" 2>/dev/null
exit $status
