#!/usr/bin/env bash
# Plays the frame scenes (surfaces, physics, many sprites, text, particles, two scenes at 60
# frames a second) and the start-up in the release runner and in LÖVE 11 and prints both
# figures and their ratio (see bench/compare_frames.py and bench/README.md).
#   DISPLAY=:N bench/compare_frames.sh [surface|physics|sprites|text|particles|scene|scene2|start...]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/release_build.sh runner gamepack
command -v love >/dev/null || { echo "love is missing: run scripts/setup.sh test" >&2; exit 1; }
exec python3 bench/compare_frames.py "$@"
