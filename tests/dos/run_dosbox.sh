#!/usr/bin/env bash
# Starts DOSBox with a drive C: that holds Chronex, ready to run: in a window on this display,
# or, with no display, on a virtual one that a VNC server on this machine shows.
#   run_dosbox.sh [DOS build folder] [folder for drive C:]
set -euo pipefail
dos=$(realpath "${1:-build/dos}")
drive=$(realpath -m "${2:-$(dirname "$dos")/run}")
mkdir -p "$drive"
cp "$dos/CHRONEX.EXE" "$drive/"
conf=$drive.conf

# Without a sound card SDL's ALSA output and DOSBox's MIDI each print a screen of errors, and a
# VNC viewer cannot play sound anyway: then DOSBox runs silent. Chronex uses no MIDI.
sound=true
if [ -z "${DISPLAY:-}" ] || ! grep -qs '^ *[0-9]' /proc/asound/cards; then
  sound=false
  export SDL_AUDIODRIVER=dummy
fi

cat > "$conf" <<CONF
[sdl]
autolock=false
[dosbox]
memsize=16
[cpu]
cycles=max
[mixer]
nosound=$([ "$sound" = true ] && echo false || echo true)
[midi]
mpu401=none
mididevice=none
[dos]
ems=true
xms=true
[autoexec]
mount c "$drive"
c:
@echo Chronex is on C:. CHRONEX installs it, CHRONEX /U unloads it, CHRONEX /? helps.
CHRONEX.EXE
CONF

if [ -n "${DISPLAY:-}" ]; then
  exec dosbox -conf "$conf"
fi

for program in Xvfb x11vnc; do
  if ! command -v "$program" >/dev/null; then
    echo "There is no display, and $program is missing to make one: run \"make deps\" as root." >&2
    exit 1
  fi
done

pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display number and writes it to the pipe.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 9 -screen 0 640x400x24 -nolisten tcp 9>"$fifo" >/dev/null 2>&1 &
pids+=($!)
number=""
read -r number <"$fifo" || true
rm -f "$fifo"
if [ -z "$number" ]; then
  echo "Xvfb did not start a virtual display." >&2
  exit 1
fi
export DISPLAY=:$number

# The first free port from 5900 on, bound to this machine's loopback address only.
port=$(python3 -c '
import socket
for port in range(5900, 6000):
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
        print(port)
        break')
x11vnc -display "$DISPLAY" -localhost -rfbport "$port" -forever -shared -nopw -quiet \
  >"$drive.vnc.log" 2>&1 &
pids+=($!)
# The lines below are only true once the server listens.
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "${pids[-1]}" 2>/dev/null || { echo "x11vnc did not start: see $drive.vnc.log" >&2; exit 1; }
  sleep 0.1
done

host=$(hostname -f 2>/dev/null || hostname)
cat <<TEXT
There is no display here, so Chronex runs in DOSBox on the virtual display $DISPLAY, shown by a
VNC server that only this machine can reach (port $port on 127.0.0.1, no password).
  On this machine:    vncviewer localhost::$port
  From another one:   ssh -L $port:localhost:$port ${USER:-you}@$host
                      then, there, vncviewer localhost::$port
Type EXIT in DOSBox (or press Ctrl+F9) to end it; the VNC server and the display go with it.
TEXT

dosbox -conf "$conf" >"$drive.dosbox.log" 2>&1 &
pids+=($!)
wait "${pids[-1]}" || true
