#!/usr/bin/env bash
# Installs what is missing, builds the program, lays out the installation folder
# (the program beside Tessera.ini and the generated data folders) and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSERA_BUILD_DIR:-$here/build}"

"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target card TwainManager uninstall ShutterkitUnInst -j"$(nproc)"

program="$build/Tessera/card"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
else
  echo "No display found: starting the program on a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$program" "$@"
fi
