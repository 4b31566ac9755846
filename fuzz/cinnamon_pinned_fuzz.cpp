// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// What the Cinnamon sort makes of the two texts that come from outside: the applet's settings
// file and the shell's answer to the write. The bytes are read as both. Nothing may crash; a
// list the file yields holds desktop ids only, a script built from it carries exactly that list
// as data, and no answer but one of the script's own shape with the list as sent counts as stored.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

#include "fuzz_env.h"
#include "platform/cinnamon/cinnamon_eval_write.h"
#include "platform/cinnamon/cinnamon_pinned_file.h"

using namespace kestrelle::Cinnamon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

  const PinnedFile::Read read = PinnedFile::parse(bytes);
  if (read.ids) {
    for (const QString& id : *read.ids) FUZZ_CHECK(PinnedWrite::isDesktopId(id));
    const std::optional<QByteArray> script = PinnedWrite::script(
        {.instance = "2", .expected = *read.ids, .ids = *read.ids, .notAfterUs = 1});
    FUZZ_CHECK(script);
    // The arguments after the fixed body read back as the same list, twice.
    const qsizetype at = script->lastIndexOf("})(");
    QByteArray args = script->mid(at + 2);
    args[0] = '[';
    args[args.size() - 1] = ']';
    const QJsonArray parsed = QJsonDocument::fromJson(args).array();
    FUZZ_CHECK(parsed.size() == 4 &&
               parsed.at(1).toArray() == QJsonArray::fromStringList(*read.ids) &&
               parsed.at(2).toArray() == QJsonArray::fromStringList(*read.ids));
  } else {
    FUZZ_CHECK(!read.problem.isEmpty());
  }

  const QStringList ids{"a.desktop", "b.desktop"};
  const PinnedWrite::Checked checked = PinnedWrite::check(true, QString::fromUtf8(bytes), ids);
  if (checked.result == PinnedWrite::Result::Stored) {
    const QJsonObject o = QJsonDocument::fromJson(QString::fromUtf8(bytes).toUtf8()).object();
    FUZZ_CHECK(o.value("done") == QJsonValue(true) &&
               o.value("pinned").toArray() == QJsonArray::fromStringList(ids));
  }
  FUZZ_CHECK(PinnedWrite::check(false, QString::fromUtf8(bytes), ids).result !=
             PinnedWrite::Result::Stored);
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  return 0;
}
