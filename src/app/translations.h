// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QLocale>
#include <QStringList>

class QCoreApplication;

namespace kestrelle::Translations {

// The folders the catalogues are looked for in, first match wins: translations/ beside the
// program (the build tree) and share/kestrelle/translations beside its bin/ (an install).
QStringList folders();

// Installs Qt's own catalogue (its dialogs' buttons) and Kestrelle's for the locale, when there
// is one for it; English, the source texts, needs none. The translators are the application's
// children. Says whether Kestrelle's catalogue was found.
bool install(QCoreApplication& app, const QLocale& locale = QLocale(),
             const QStringList& where = folders());

}  // namespace kestrelle::Translations
