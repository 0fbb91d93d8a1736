#!/usr/bin/env bash
# Installs, builds and starts Vesperly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/vesperly
