#!/usr/bin/env bash
# Installs the dependencies, builds the default preset and runs the demo with
# the options given.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default

demo=build/default/bin/qast_demo
if [ -x "$demo" ]; then
  exec "$demo" "$@"
fi

echo "qast_demo is not built yet"
echo "libraries:"
for f in build/default/lib/*.so; do
  [ -e "$f" ] && echo "  $f"
done
echo "programs:"
for f in build/default/bin/*; do
  [ -x "$f" ] && [ -f "$f" ] && echo "  $f"
done
exit 0
