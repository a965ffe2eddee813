#!/usr/bin/env bash
# Runs each fuzz harness of a fuzz build (CMake option KEMU_FUZZ) for a bounded time, starting from
# its seed corpus: the bundled files that tests/fuzz/<harness>.seeds lists. A crash, a hang or a
# sanitizer report fails the run and prints the input that caused it (kept in BUILD_DIR/fuzz-failures).
#   tests/fuzz/run_fuzzers.sh BUILD_DIR SECONDS_PER_HARNESS [HARNESS...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
shift 2
harnesses=("$@")
if ((${#harnesses[@]} == 0)); then
  for s in "$root"/tests/fuzz/*.seeds; do harnesses+=("$(basename "$s" .seeds)"); done
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for h in "${harnesses[@]}"; do
  corpus="$work/$h"
  mkdir -p "$corpus" "$work/$h-found"
  # A seed line: a file of the repository, optionally followed by bytes in hexadecimal that the
  # harness takes before the file (its choices of columns and the like) and by the number of the
  # file's bytes to take (all when not given).
  n=0
  while read -r seed prefix length; do
    [ -n "$seed" ] || continue
    n=$((n + 1))
    { printf "$(printf '%s' "${prefix:-}" | sed 's/../\\x&/g')"
      head -c "${length:-$(stat -c %s "$root/$seed")}" "$root/$seed"; } \
      > "$corpus/$n-$(basename "$seed")"
  done < "$root/tests/fuzz/$h.seeds"
  echo "== fuzzing $h for ${seconds}s =="
  # New inputs go to a scratch folder, so that the seeds stay as they are.
  if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$build/bin/$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$work/$h-found" "$corpus"); then
    status=1
    for f in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
      [ -e "$f" ] || continue
      echo "== input that failed $h: $(basename "$f") ($(stat -c %s "$f") bytes) =="
      od -A d -c "$f" | head -200 || true
      mkdir -p "$build/fuzz-failures"
      mv "$f" "$build/fuzz-failures/$h-$(basename "$f")"
      echo "(kept as $build/fuzz-failures/$h-$(basename "$f"))"
    done
  fi
done
exit $status
