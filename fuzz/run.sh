#!/usr/bin/env bash
# Runs every fuzz target built into <builddir>/fuzz, sharing <seconds> between them (each gets
# an equal part, at least one second), from the seed inputs in fuzz/corpus/<target>/. A crash,
# sanitizer report, leak or slow input fails the run; the input is left in
# <builddir>/fuzz-artifacts/. Usage: fuzz/run.sh <builddir> <seconds>
set -euo pipefail
build=${1:?usage: fuzz/run.sh <builddir> <seconds>}
seconds=${2:?usage: fuzz/run.sh <builddir> <seconds>}
here=$(cd "$(dirname "$0")" && pwd)
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x | sort)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz/run.sh: no fuzz targets under $build/fuzz" >&2
  exit 1
fi
each=$(( seconds / ${#targets[@]} ))
(( each > 0 )) || each=1
for target in "${targets[@]}"; do
  name=$(basename "$target")
  # New inputs go to the first directory, so the seeds in the tree stay as they are.
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  echo "== $name for ${each}s"
  # A target's own leak suppressions, for system libraries it reaches through Qt.
  suppressions="$here/$name.lsan.supp"
  [[ -f $suppressions ]] || suppressions=/dev/null
  dictionary=()
  [[ -f $here/$name.dict ]] && dictionary=(-dict="$here/$name.dict")
  LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0" \
    "$target" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "${dictionary[@]}" -artifact_prefix="$artifacts/$name-" "$work" "$here/corpus/$name"
done
