#!/usr/bin/env bash
# Line and branch coverage of src/ by the test suite (docs/coverage.md): the
# table per file and the lines no test reaches.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$SECONDS
JOBS=$(nproc) bash tests/tools/coverage.sh build-coverage
echo "coverage: $((SECONDS - start)) s"
