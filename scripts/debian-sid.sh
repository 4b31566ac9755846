#!/usr/bin/env bash
# The newest GNOME: the same build and tests as scripts/debian13.sh, in a root of Debian's
# unstable suite (sid), kept apart from the Debian 13 one. GNOME Shell there (49 and later) has no
# X11 session any more, so only the Dash-to-Dock suite on the headless Wayland session runs.
# Not part of CI: sid moves every day, and a failure there says what is coming, not what is
# broken for users today.
#
#   bash scripts/debian-sid.sh [setup|build|test|run|shell]
set -euo pipefail
cd "$(dirname "$0")/.."
export KESTRELLE_DEBIAN_SUITE=sid
export KESTRELLE_DEBIAN13_ROOT="${KESTRELLE_DEBIAN_SID_ROOT:-/var/cache/kestrelle/debian-sid}"
export KESTRELLE_DEBIAN13_BUILD=build/debian-sid
export KESTRELLE_DEBIAN_E2E='^DashToDockWaylandE2E$'
export KESTRELLE_DEBIAN_IGNORE_EXPIRY=1
exec bash scripts/debian13.sh "$@"
