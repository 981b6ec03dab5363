#!/usr/bin/env bash
# `make run`: starts what the tree has built so far.
set -uo pipefail
build=${1:-build}
bin="$build/bin"

if [ -x "$bin/CvP" ]; then
  exec "$bin/CvP" "${@:2}"
fi
echo "make run: the planner CvP is not built yet; nothing to start."
echo "Built programs so far:"
ls -1 "$bin" 2>/dev/null | grep -v -E '^(test_|bench_)' || echo "  (none)"
