#!/usr/bin/env bash
# Release build: plug-in, tools, unit and host-level tests. A build folder of its own: `build/`
# is the user's (tools/setup.sh configures it with the user's install folders).
set -euo pipefail
source tests/ci/common.sh
configure_and_build "$RELEASE_BUILD"
run_ctest "$RELEASE_BUILD"
