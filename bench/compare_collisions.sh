#!/usr/bin/env bash
# Plays the collision scenes in the release runner and in LÖVE 11 and prints both figures and
# their ratio (see bench/compare_collisions.py and bench/README.md).
#   DISPLAY=:N bench/compare_collisions.sh [scene|scaling|query...]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/release_build.sh runner gamepack
command -v love >/dev/null || { echo "love is missing: run scripts/setup.sh" >&2; exit 1; }
exec python3 bench/compare_collisions.py "$@"
