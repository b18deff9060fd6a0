#!/usr/bin/env bash
# Installs the dependencies, builds the demo in the default preset and runs
# it with the options given (none: its defaults, about ten seconds).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target qast_demo

exec build/default/bin/qast_demo "$@"
