// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace kestrelle::Translations {

// Locates the translation catalogues beside the program and installs them as application
// translators. folders() supplies the default search list for install().
QStringList folders() {
  const QString here = QCoreApplication::applicationDirPath();
  return {here + QStringLiteral("/translations"),
          QDir::cleanPath(here + QStringLiteral("/../share/kestrelle/translations"))};
}

bool install(QCoreApplication& app, const QLocale& locale, const QStringList& where) {
  auto* qt = new QTranslator(&app);
  if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Qt asks the translator installed last first, so Kestrelle's catalogue, installed below,
    // takes precedence over this one.
    QCoreApplication::installTranslator(qt);
  } else {
    delete qt;
  }
  for (const QString& folder : where) {
    auto* own = new QTranslator(&app);
    if (own->load(locale, QStringLiteral("kestrelle"), QStringLiteral("_"), folder)) {
      QCoreApplication::installTranslator(own);
      return true;
    }
    // A failed translator would otherwise stay a child of the application, one for each folder
    // without a match.
    delete own;
  }
  return false;
}

}  // namespace kestrelle::Translations
