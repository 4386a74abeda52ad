#!/usr/bin/env bash
# Builds and runs the digest benchmark: SHA-256 of 200 MB through the transformation engine beside
# sha256sum in the same run. Usage: bench/transform_digest.sh [build folder] (default build).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_transform_digest
"$build/bench/bench_transform_digest"
