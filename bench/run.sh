#!/usr/bin/env bash
# Runs every benchmark built into <build>/bench (executables named *_bench, subfolders
# included) and prints their figures. Usage: bench/run.sh <builddir>
set -euo pipefail
build=${1:?usage: bench/run.sh <builddir>}
mapfile -t benchmarks < <(find "$build/bench" -type f -name '*_bench' -perm -u+x | sort)
if [[ ${#benchmarks[@]} -eq 0 ]]; then
  echo "bench/run.sh: no benchmarks under $build/bench" >&2
  exit 1
fi
for benchmark in "${benchmarks[@]}"; do
  echo "== ${benchmark#"$build/"}"
  "$benchmark"
done
echo "== playback"
bash "$(dirname "$0")/playback/run.sh" "$build"
echo "== memory per open"
bash "$(dirname "$0")/open_memory/run.sh" "$build"
