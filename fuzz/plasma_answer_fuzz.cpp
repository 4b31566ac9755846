// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// What Plasma's arranger makes of whatever plasmashell prints in answer to its scripts: the bytes
// are the answer's text. Nothing may crash; every list that reads must hold only launchers that
// go back into a script as data, and a script built from them must take them back as written.

#include <cstddef>
#include <cstdint>

#include "fuzz_env.h"
#include "platform/plasma/plasma_script.h"

using namespace kestrelle;
using namespace kestrelle::Plasma;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<QList<PlasmaSort::Applet>> applets = Script::parseRead(answer);
  (void)Script::parseWrite(answer, {{{2, 5, {QStringLiteral("applications:a.desktop")}}, {}}});
  if (!applets) return 0;
  QList<Script::Change> changes;
  for (const PlasmaSort::Applet& applet : *applets) {
    for (const QString& launcher : applet.launchers) {
      FUZZ_CHECK(Script::isSafeLauncher(launcher));
      const std::optional<QString> literal = Script::literal(launcher);
      FUZZ_CHECK(literal && literal->startsWith(u'"') && literal->endsWith(u'"'));
      // Inside the quotes, no quote and no backslash but the one before each slash.
      const QString inner = literal->mid(1, literal->size() - 2);
      FUZZ_CHECK(!inner.contains(u'"'));
      FUZZ_CHECK(inner.count(u'\\') == inner.count(u'/'));
    }
    QStringList reversed(applet.launchers.crbegin(), applet.launchers.crend());
    changes.append({applet, reversed});
  }
  FUZZ_CHECK(Script::writeScript(changes).has_value());
  return 0;
}
