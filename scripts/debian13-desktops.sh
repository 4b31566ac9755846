#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# KDE Plasma 6 and Cinnamon 6 of Debian 13: the same build as scripts/debian13.sh, in a second
# Debian 13 root with both desktops on top of the test set, kept apart from CI's root (which this
# copies to start with and never installs into), and their end-to-end suites: Plasma under
# kwin_x11 and on a nested kwin_wayland, and Cinnamon. Not part of CI: a desktops run, beside
# scripts/desktops.sh. A suite that is not in the checkout yet is named and skipped.
#
#   bash scripts/debian13-desktops.sh [setup|build|e2e|shell]   (default: e2e)
#   bash scripts/debian13-desktops.sh e2e plasma|plasma-wayland|cinnamon   one desktop only
set -euo pipefail
cd "$(dirname "$0")/.."
step="${1:-e2e}"
case "${2:-all}" in
  all) suites='^(PlasmaE2E|PlasmaWaylandE2E|CinnamonE2E)$' ;;
  plasma) suites='^PlasmaE2E$' ;;
  plasma-wayland) suites='^PlasmaWaylandE2E$' ;;
  cinnamon) suites='^CinnamonE2E$' ;;
  *) echo "usage: $0 [setup|build|e2e|shell] [plasma|plasma-wayland|cinnamon]" >&2; exit 2 ;;
esac
case "$step" in
  setup | build | e2e | shell) ;;
  *) echo "usage: $0 [setup|build|e2e|shell] [plasma|plasma-wayland|cinnamon]" >&2; exit 2 ;;
esac
export KESTRELLE_DEBIAN13_ROOT="${KESTRELLE_DEBIAN13_DESKTOPS_ROOT:-/var/cache/kestrelle/debian13-desktops}"
export KESTRELLE_DEBIAN13_SEED="${KESTRELLE_DEBIAN13_SEED:-/var/cache/kestrelle/debian13}"
export KESTRELLE_DEBIAN13_BUILD=build/debian13-desktops
export KESTRELLE_DEBIAN_E2E="$suites"
export KESTRELLE_DEBIAN13_SET=test
# Plasma 6: both of KWin's sessions, the shell and the desktop's applets (the Icons-only Task
# Manager is plasma-desktop's); the accessibility bus it tells its tree on. Cinnamon 6.4 with its
# window manager and applets, and the watcher through which its tray shows StatusNotifier items
# (only recommended by the cinnamon package).
export KESTRELLE_DEBIAN13_PACKAGES="kwin-x11 kwin-wayland plasma-workspace plasma-desktop
  at-spi2-core breeze-icon-theme cinnamon xapp-sn-watcher"
exec bash scripts/debian13.sh "$step"
