# Shared by the whole-application benchmark scripts: packages, the build, and a private display.
# shellcheck shell=bash
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages
build_keepsnap build >/dev/null
ensure_display
export KEEPSNAP_BUILD=$PWD/build
export KEEPSNAP_HELPERS=$PWD/build/tests/helpers
