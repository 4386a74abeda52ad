#!/usr/bin/env bash
# Builds and runs the search benchmark: makes the 10,000-note library (scripts/make-search-fixture)
# when it is missing, then the sidebar search, the per-keystroke times and the 200 MB find scan beside
# ripgrep in the same run.
# Usage: bench/search.sh [build folder] [library folder] (defaults: build, $TMPDIR/vornalith-search-fixture).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
library="${2:-${TMPDIR:-/tmp}/vornalith-search-fixture}"
[ -d "$library" ] || "$root/scripts/make-search-fixture" "$library"
cmake --build "$build" --target bench_search
"$build/bench/bench_search" "$library"
