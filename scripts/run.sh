#!/usr/bin/env bash
# Sets up everything Fluvian needs, builds it, registers it and starts it.
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY: a server, an SSH login) Fluvian
# starts on a virtual X server (Xvfb) whose screen a VNC server (x11vnc) serves on this
# machine's loopback address only, with a one-time password; the script prints where to
# point a VNC viewer. Ending the script (Ctrl-C, or closing Fluvian) ends both servers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  bash "$root/scripts/deps.sh"
  bash "$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "$root/build/tools/register/suite-register" "${FLUVIAN_HOME:-$root/build/fluvian}"
  exec "$root/build/fluvian/fluvian" "$@"
fi

echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are not set)."
echo "run.sh: Fluvian will run on a virtual X server, shown through VNC on 127.0.0.1."
bash "$root/scripts/deps.sh" virtual-display
bash "$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$root/build/tools/register/suite-register" "${FLUVIAN_HOME:-$root/build/fluvian}"

private=$(mktemp -d "${TMPDIR:-/tmp}/fluvian-vnc.XXXXXX")  # mode 0700
xvfb_pid=""
vnc_pid=""
app_pid=""
stop() {
  trap - EXIT INT TERM HUP
  for pid in "$app_pid" "$vnc_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for pid in "$app_pid" "$vnc_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$private"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The X server accepts only clients that hold its cookie (kept in the private directory).
export XAUTHORITY="$private/Xauthority"
touch "$XAUTHORITY"
display=""
for n in $(seq 99 199); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  xauth -q -f "$XAUTHORITY" add ":$n" . "$(mcookie)"
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -auth "$XAUTHORITY" >"$private/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -S "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    display=":$n"
    break
  fi
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  xauth -q -f "$XAUTHORITY" remove ":$n"
done
if [ -z "$display" ]; then
  echo "run.sh: the virtual X server did not start:" >&2
  cat "$private/xvfb.log" >&2 || true
  exit 1
fi

# Anyone on this machine can reach a loopback port, so the VNC server asks for a
# password made for this run (x11vnc reads its file once and removes it).
password=$(od -An -N4 -tx1 /dev/urandom | tr -d " \n")
(umask 077 && printf '%s\n' "$password" >"$private/vncpass")
x11vnc -display "$display" -auth "$XAUTHORITY" -localhost -noipv6 -autoport 5900 \
  -passwdfile "rm:$private/vncpass" -forever -shared -nossl -quiet >"$private/vnc.log" 2>&1 &
vnc_pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^PORT=\([0-9]*\).*/\1/p' "$private/vnc.log" | head -1)
  [ -n "$port" ] && break
  kill -0 "$vnc_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "run.sh: the VNC server did not start:" >&2
  cat "$private/vnc.log" >&2 || true
  exit 1
fi

cat <<EOT
run.sh: Fluvian is on display $display. Its screen is served by VNC on 127.0.0.1:$port only.
  On this machine:   point a VNC viewer at 127.0.0.1:$port
  From another one:  ssh -L $port:127.0.0.1:$port $(id -un)@$(hostname)
                     then point the viewer there at 127.0.0.1:$port
  VNC password for this run: $password
Ending this script (Ctrl-C) or closing Fluvian ends the servers.
EOT

DISPLAY="$display" QT_QPA_PLATFORM=xcb "$root/build/fluvian/fluvian" "$@" &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=""
exit "$status"
