// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>

#include "settings/paths.h"

// Accessibility trust on the simulated Mac: the privacy record (domain kPrivacyDomain, key
// kPrivacyAccessibilityKey) lists the bundle identifiers that may use accessibility. The Dock
// consults the same record before answering each request.
namespace kestrelle::Trust {

// True when the bundle identifier is listed. A missing or damaged record trusts nobody.
bool isProcessTrusted(const QString& bundleId = QString::fromLatin1(kBundleIdentifier));

// Adds or removes the bundle identifier, keeping every other entry in its order.
void setTrusted(const QString& bundleId, bool trusted);

}  // namespace kestrelle::Trust
