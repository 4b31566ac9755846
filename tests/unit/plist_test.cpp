#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "settings/plist.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

QVariantMap tileWithEverything() {
  return QVariantMap{
      {"GUID", qlonglong(4063542786)},
      {"negative", qlonglong(-7)},
      {"real", 2.5},
      {"whole real", 3.0},
      {"flag", true},
      {"when", QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc())},
      {"bookmark", QByteArray("\x00\x01\xfe\xff", 4)},
      {"tile-data",
       QVariantMap{{"file-data", QVariantMap{{"_CFURLString", "file:///Applications/Mail.app/"},
                                             {"_CFURLStringType", qlonglong(15)}}},
                   {"empty list", QVariantList{}},
                   {"nested", QVariantList{QVariantMap{{"k", "v"}}, qlonglong(0)}}}},
      {"tile-type", "file-tile"}};
}

}  // namespace

TEST(PropertyList, XmlRoundTripKeepsTypesAndValues) {
  const QVariant original = QVariantList{tileWithEverything(), QVariantMap{}};
  const auto xml = plist::toXml(original);
  ASSERT_TRUE(xml);
  const auto back = plist::parse(*xml);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, original);
  const QVariantMap tile = back->toList().at(0).toMap();
  EXPECT_EQ(tile["GUID"].typeId(), QMetaType::LongLong);
  EXPECT_EQ(tile["negative"].toLongLong(), -7);
  EXPECT_EQ(tile["whole real"].typeId(), QMetaType::Double);
  EXPECT_EQ(tile["when"].typeId(), QMetaType::QDateTime);
  EXPECT_EQ(tile["bookmark"].typeId(), QMetaType::QByteArray);
}

TEST(PropertyList, BadInputIsRefusedNotGuessed) {
  for (const QByteArray& bytes : {QByteArray(), QByteArray("not a plist"),
                                  QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a"),
                                  QByteArray("bplist00\x01\x02", 10)}) {
    EXPECT_FALSE(plist::parse(bytes)) << bytes.toStdString();
  }
  EXPECT_FALSE(plist::toXml(QVariant()));
  EXPECT_FALSE(plist::toXml(QVariantMap{{"bad", QVariant()}}));
}

TEST(PropertyList, AtomicWriteLeavesOldFileOnFailure) {
  TempEnv env;
  const QString path = env.root() + "/x.plist";
  ASSERT_TRUE(plist::writeFileAtomically(path, QVariantMap{{"a", qlonglong(1)}}));
  EXPECT_FALSE(plist::writeFileAtomically(path, QVariantMap{{"a", QVariant()}}));
  EXPECT_EQ(plist::readFile(path)->toMap()["a"].toLongLong(), 1);
}
