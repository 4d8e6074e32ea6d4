#!/usr/bin/env bash
# Starts DOSBox on this display with a drive C: that holds Chronex, ready to run.
set -euo pipefail
# DOSBox opens a window, so it needs an X display; say how to get one rather than let SDL fail.
if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<'TEXT'
make run opens DOSBox in a window, but this shell has no X display (DISPLAY is not set).
  - On a desktop: run it from a terminal of the desktop session.
  - Over ssh: connect with "ssh -X" (or -Y) so that the window opens on your screen.
  - With no screen at all: "xvfb-run -a make run" starts it on a virtual display, where
    nothing can be seen; "make test" drives Chronex on such a display by itself.
TEXT
  exit 1
fi
dos=$(realpath "${1:-build/dos}")
drive=$(dirname "$dos")/run
mkdir -p "$drive"
cp "$dos/CHRONEX.EXE" "$drive/"
conf=$drive/../dosbox-run.conf
cat > "$conf" <<CONF
[sdl]
autolock=false
[dosbox]
memsize=16
[cpu]
cycles=max
[dos]
ems=true
xms=true
[autoexec]
mount c "$drive"
c:
echo Chronex is on C:. Type CHRONEX to install it, CHRONEX /U to unload it.
CHRONEX.EXE
CONF
exec dosbox -conf "$conf"
