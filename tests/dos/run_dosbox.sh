#!/usr/bin/env bash
# Starts DOSBox on this display with a drive C: that holds Chronex, ready to run.
set -euo pipefail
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
if [ -z "${DISPLAY:-}" ]; then
  echo "make run needs a display (DISPLAY is not set)." >&2
  exit 1
fi
exec dosbox -conf "$conf"
