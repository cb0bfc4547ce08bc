#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time.
# usage: fuzz/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
secs=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
status=0
while read -r target; do
  [ -n "$target" ] || continue
  exe=$(find "$build" -type f -name "$target" -perm -u+x | head -1)
  corpus_src="$here/corpus/$target"
  work=$(mktemp -d)
  mkdir -p "$work/corpus" "$work/tmp"
  [ -d "$corpus_src" ] && cp -r "$corpus_src/." "$work/corpus/"
  echo "fuzz: $target for ${secs}s"
  # A target keeps its files under TMPDIR and removes them when it ends.
  if ! (cd "$work" && TMPDIR="$work/tmp" "$exe" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=0 corpus >"$work/log" 2>&1); then
    echo "fuzz: $target FAILED"; tail -60 "$work/log"; status=1
  else
    grep -E '^(#[0-9]+ *DONE|Done)' "$work/log" | tail -1 || true
    if [ -n "$(ls -A "$work/tmp")" ]; then
      echo "fuzz: $target left files behind in TMPDIR:"; ls -A "$work/tmp"; status=1
    fi
  fi
  rm -rf "$work"
done < "$build/fuzz-targets.txt"
exit $status
