#!/usr/bin/env bash
# Sets up, builds and starts Quorvel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build -DQUORVEL_TESTS=OFF
exec build/quorvel "$@"
