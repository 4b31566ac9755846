#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# The strip of Debian's own tools (dh_strip): symbols and the compiler's .comment and .note
# sections out, nothing a debugger of the installed program could still use. CPack calls it with
# the one file to strip.
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"
