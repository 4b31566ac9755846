// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

// For the end-to-end tests only: with KESTRELLE_TEST_STALL_MS set to a number of milliseconds,
// SIGUSR1 keeps the GUI thread busy that long, as a slow call would, so that a test can show that
// nobody else's pointer waits on it. Without the variable nothing is installed and SIGUSR1 keeps
// its usual meaning.
namespace kestrelle::TestStall {

inline constexpr char variable[] = "KESTRELLE_TEST_STALL_MS";

// Call once the application object exists.
void installIfAsked();

}  // namespace kestrelle::TestStall
