#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Every source file carries its licence in one machine-readable line (REUSE/SPDX style), so a
# distribution's licence check and anyone reusing one file know its terms.
#
#   scripts/spdx.sh          # lists the source files without the line; exits 1 if there are any
#   scripts/spdx.sh --add    # adds the line (and the copyright line) where it is missing
set -euo pipefail
cd "$(dirname "$0")/.."
tag='SPDX-License-Identifier: MIT'
owner='SPDX-FileCopyrightText: 2027 The Kestrelle developers'

sources() {
  git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.sh' '*.py' '*.cmake' 'CMakeLists.txt' \
    '*/CMakeLists.txt' '.ci/run'
}

add() {
  local f=$1 c
  case "$f" in *.cpp | *.h) c='//' ;; *) c='#' ;; esac
  local tmp
  tmp=$(mktemp)
  if head -n 1 "$f" | grep -q '^#!'; then
    { head -n 1 "$f"; printf '%s %s\n%s %s\n' "$c" "$tag" "$c" "$owner"; tail -n +2 "$f"; } >"$tmp"
  else
    { printf '%s %s\n%s %s\n' "$c" "$tag" "$c" "$owner"; cat "$f"; } >"$tmp"
  fi
  cat "$tmp" >"$f"
  rm -f "$tmp"
}

missing=()
while IFS= read -r f; do
  [ -f "$f" ] || continue
  head -n 3 "$f" | grep -q "$tag" || missing+=("$f")
done < <(sources)

if [ "${1:-}" = --add ]; then
  for f in "${missing[@]}"; do add "$f"; done
  exit 0
fi
if [ ${#missing[@]} -gt 0 ]; then
  printf 'spdx: no "%s" line near the top of:\n' "$tag" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
