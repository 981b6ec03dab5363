#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build: fuzz.sh <build folder> <runs> [target ...].
# Each target starts from its seeds (bin/fuzz/corpus/<target>) and adds what it finds there;
# a crash leaves its input as bin/fuzz/crash-* and stops the script with the target's exit code.
set -euo pipefail
build=$1
runs=$2
shift 2
cd "$build/bin/fuzz"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(find . -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x -printf '%f\n' | sort)
fi
for t in "${targets[@]}"; do
  mkdir -p "corpus/$t"
  echo "== $t: $runs runs"
  "./$t" -runs="$runs" -print_final_stats=1 "corpus/$t" 2>"$t.log" || { tail -n 40 "$t.log"; exit 1; }
  grep -E '^(stat::number_of_executed_units|Done )' "$t.log" || true
done
