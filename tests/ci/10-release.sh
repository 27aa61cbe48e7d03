#!/usr/bin/env bash
# Release build: plug-in, tools, unit and host-level tests. A build folder of its own: `build/`
# is the user's (tools/setup.sh configures it with the user's install folders).
set -euo pipefail
source tests/ci/common.sh
# Our own sources must build without a warning (JUCE's keep theirs as warnings).
configure_and_build "$RELEASE_BUILD" -DBRUME2_WARNINGS_AS_ERRORS=ON
run_ctest "$RELEASE_BUILD"
