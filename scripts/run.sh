#!/bin/sh
# Installs what is missing, builds, and starts the songbook.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
if [ -x build/src/app/tirilo ]; then
  exec build/src/app/tirilo
fi
# Until the main window exists: play the first melody through the default device.
exec build/tools/tirilo-tool play resources/compiled/1SOUND
