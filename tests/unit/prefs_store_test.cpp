/*
 * Exercises the preference store through its public calls, mostly against property list files in a
 * temporary environment that is set up before the store is touched. Tests write through a
 * PrefsDomain or put bytes underneath it, then compare three views: what the domain returns, what
 * a separate read of the file returns, and which change notifications arrived. The file's inode
 * serves as the sign of whether it was replaced or left alone. The last test swaps the file for a
 * backend in memory, and has to clear that factory again because it is set on Preferences itself
 * and not on a domain.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointF>
#include <QSignalSpy>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "binary_plist.h"
#include "exact_variant.h"
#include "file_size_limit.h"
#include "settings/paths.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

const QString kOwn = QString::fromLatin1(kBundleIdentifier);

// A file that cannot be opened gives the same empty array as an empty file, so existence is
// checked separately where the difference matters.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Renaming a new file over the path changes the inode, while an untouched file keeps it. Comparing
// two results therefore tells a rewrite with identical bytes from no write.
ino_t inodeOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_ino;
}

// Records every change notification with what a reader saw at that moment.
struct ChangeLog {
  // Receiver of the connection below. It is destroyed with the log, and Qt then disconnects, so
  // the lambda cannot run with a dangling this.
  QObject context;
  // The three lists grow together, one entry per notification, so the same index in each describes
  // the same change.
  QStringList domains;
  QList<QVariant> seenInStore;
  QList<QVariant> seenOnDisk;

  // The environment is captured by reference and must outlive the log, so tests declare it first.
  // The key is copied.
  ChangeLog(TempEnv& env, const QString& key) {
    QObject::connect(&Preferences::instance(), &Preferences::changed, &context,
                     [this, &env, key](const QString& domain) {
                       domains.append(domain);
                       // Reading the store from inside the handler shows what a listener would get
                       // at that moment, not what is true after the write has returned.
                       seenInStore.append(Preferences::domain(domain).objectForKey(key));
                       // A key absent from the file gives an invalid QVariant here, which is how a
                       // removal shows up.
                       seenOnDisk.append(env.readDomainFile(domain).toMap().value(key));
                     });
  }
};

}  // namespace

// Reads of strings, lists and dictionaries give an empty result for a missing key or a wrong type.
// Numbers and flags have no such empty state and fall back to 0.0 and false.
TEST(PrefsStore, TypedReadsFallBack) {
  TempEnv env;
  env.writeDomainFile(kOwn, QVariantMap{
                                {"text", "hello"},
                                {"real", 2.5},
                                {"integer", qlonglong(3)},
                                {"flag", true},
                                {"strings", QVariantList{"a", "b"}},
                                {"mixed", QVariantList{"a", qlonglong(1)}},
                                {"dict", QVariantMap{{"k", "v"}}},
                            });
  PrefsDomain& d = Preferences::standard();
  EXPECT_EQ(d.stringForKey("text"), "hello");
  // A number is not formatted into text: the stored 2.5 does not become a string.
  EXPECT_FALSE(d.stringForKey("real"));
  EXPECT_FALSE(d.stringForKey("missing"));

  EXPECT_EQ(d.doubleForKey("real"), 2.5);
  // Integers are accepted where a real is asked for, so 3 reads as 3.0.
  EXPECT_EQ(d.doubleForKey("integer"), 3.0);
  EXPECT_EQ(d.doubleForKey("text"), 0.0);
  EXPECT_EQ(d.doubleForKey("missing"), 0.0);

  EXPECT_TRUE(d.boolForKey("flag"));
  EXPECT_FALSE(d.boolForKey("missing"));

  EXPECT_EQ(d.stringArrayForKey("strings"), (QStringList{"a", "b"}));
  EXPECT_FALSE(d.stringArrayForKey("mixed"));  // one element is not a string
  EXPECT_FALSE(d.stringArrayForKey("text"));
  EXPECT_FALSE(d.stringArrayForKey("missing"));

  EXPECT_EQ(d.dictionaryForKey("dict"), (QVariantMap{{"k", "v"}}));
  EXPECT_FALSE(d.dictionaryForKey("strings"));

  // Only this read tells a missing key from a stored false or 0.
  EXPECT_FALSE(d.objectForKey("missing").isValid());
  EXPECT_TRUE(d.objectForKey("flag").isValid());
}

TEST(PrefsStore, WritesReadBackWithTheTypesTheFileHolds) {
  TempEnv env;
  PrefsDomain& d = Preferences::standard();
  // Before the first write there is no domain at all, which is distinct from an empty dictionary.
  EXPECT_FALSE(d.persistentDomain());

  // The values go in as a QStringList and an int, but come back in the types a parsed file gives:
  // a QVariantList and a qlonglong. The checks below hold the running process to those types too,
  // so behaviour does not differ after a restart.
  ASSERT_TRUE(d.setObject("lineAfter", QStringList{"/B.app", "/A.app"}));
  ASSERT_TRUE(d.setObject("count", 7));
  ASSERT_TRUE(d.setObject("nested", QVariantMap{{"list", QStringList{"x"}}}));
  ASSERT_TRUE(d.setBool("welcomeShown", true));

  // The process sees what a fresh reader of the file sees.
  const QVariantMap onDisk = env.readDomainFile(kOwn).toMap();
  EXPECT_EQ(d.persistentDomain(), onDisk);
  EXPECT_EQ(d.stringArrayForKey("lineAfter"), (QStringList{"/B.app", "/A.app"}));
  EXPECT_EQ(d.objectForKey("count").typeId(), QMetaType::LongLong);
  // The conversion reaches into nested containers: the list inside the dictionary is changed as
  // well.
  EXPECT_EQ(d.dictionaryForKey("nested")->value("list").typeId(), QMetaType::QVariantList);

  ASSERT_TRUE(d.removeObject("count"));
  EXPECT_FALSE(d.objectForKey("count").isValid());
  EXPECT_FALSE(env.readDomainFile(kOwn).toMap().contains("count"));
}

TEST(PrefsStore, RefusesValuesAPropertyListCannotCarry) {
  TempEnv env;
  PrefsDomain& d = Preferences::standard();
  // Written before the log exists, so this notification is not counted and the list can be
  // expected to stay empty.
  d.setObject("kept", 1.5);
  ChangeLog log(env, "kept");
  EXPECT_FALSE(d.setObject("bad", QVariant()));
  EXPECT_FALSE(d.setObject("bad", QPointF(1, 2)));
  // One invalid value deep inside refuses the whole dictionary; it is not stored with the bad
  // entry dropped.
  EXPECT_FALSE(d.setObject("bad", QVariantMap{{"inner", QVariant()}}));
  EXPECT_FALSE(d.objectForKey("bad").isValid());
  EXPECT_EQ(d.doubleForKey("kept"), 1.5);
  EXPECT_TRUE(log.domains.isEmpty());
}

TEST(PrefsStore, DamagedFileReadsEmptyAndIsMovedAsideByTheFirstWrite) {
  // Four ways to be unusable: text that is no property list, an empty file, XML cut off in the
  // middle, and a well-formed list whose root is an array instead of a dictionary.
  const QByteArray damaged[] = {
      QByteArray("not a property list"),
      QByteArray(),
      QByteArray("<?xml version=\"1.0\"?><plist><dict><key>lineAfter</key>"),
      *plist::toXml(QVariantList{"a dictionary was expected"}),
  };
  for (const QByteArray& bytes : damaged) {
    SCOPED_TRACE(bytes.toStdString());
    // A new environment for each case, so a copy set aside by the previous one cannot satisfy the
    // checks.
    TempEnv env;
    const QString file = env.prefsFile(kOwn);
    env.writeRawFile(file, bytes);
    PrefsDomain& d = Preferences::standard();

    EXPECT_FALSE(d.persistentDomain());
    EXPECT_FALSE(d.stringArrayForKey("lineAfter"));
    // An explicit synchronize counts as a read here: it must not move the damaged file either.
    d.synchronize();
    // Reads leave the file alone.
    EXPECT_EQ(bytesOf(file), bytes);
    EXPECT_FALSE(QFile::exists(file + ".damaged"));

    // The move happens at this point, because the write is about to take over the path. The new
    // file starts from nothing and holds just this key.
    ASSERT_TRUE(d.setObject("lineColor", QString("#FF3B30FF")));
    EXPECT_EQ(bytesOf(file + ".damaged"), bytes);
    EXPECT_EQ(env.readDomainFile(kOwn), QVariant(QVariantMap{{"lineColor", "#FF3B30FF"}}));

    // Later writes keep the saved bytes.
    ASSERT_TRUE(d.setObject("lineHeight", 0.5));
    EXPECT_EQ(bytesOf(file + ".damaged"), bytes);
  }
}

TEST(PrefsStore, AWriteThatChangesNothingLeavesTheFileAlone) {
  TempEnv env;
  const QString file = env.prefsFile(kOwn);
  env.writeDomainFile(kOwn, QVariantMap{{"lineThickness", 2.0},
                                        {"lineAfter", QVariantList{"/Applications/Mail.app"}},
                                        {"welcomeShown", true}});
  // Taken before any call on the domain, as the reference for both the unchanged and the changed
  // case.
  const ino_t inode = inodeOf(file);
  PrefsDomain& d = Preferences::standard();
  ChangeLog log(env, "lineThickness");

  // Removing a key that is not there counts as success.
  EXPECT_TRUE(d.removeObject("spaceAroundLines"));
  EXPECT_TRUE(d.setObject("lineThickness", 2.0));
  // The file holds a QVariantList and the caller passes a QStringList, yet this counts as no
  // change, so the comparison cannot be on the types as passed.
  EXPECT_TRUE(d.setObject("lineAfter", QStringList{"/Applications/Mail.app"}));
  EXPECT_TRUE(d.setBool("welcomeShown", true));
  EXPECT_EQ(inodeOf(file), inode) << "the file was rewritten";
  EXPECT_EQ(log.domains.size(), 4) << "each call still notifies";

  // The same number of another type is a change: the file says integer, not real.
  EXPECT_TRUE(d.setObject("lineThickness", qlonglong(2)));
  EXPECT_NE(inodeOf(file), inode);
  EXPECT_EQ(env.readDomainFile(kOwn).toMap().value("lineThickness").typeId(), QMetaType::LongLong);

  // Over a damaged file nothing that changes nothing sets it aside.
  env.writeRawFile(file, "<?xml version=\"1.0\"?><plist><dict><key>lineAf");
  // The domain notices the bytes put underneath it without being reset.
  EXPECT_TRUE(d.isDamaged());
  EXPECT_TRUE(d.removeObject("spaceAroundLines"));
  EXPECT_FALSE(QFile::exists(file + ".damaged"));
  EXPECT_TRUE(d.isDamaged());
  // Nothing could be read from the cut-off file, so this flag is a real change even though the
  // earlier file held the same value. That makes it the write that sets the file aside.
  ASSERT_TRUE(d.setBool("welcomeShown", true));
  EXPECT_TRUE(QFile::exists(file + ".damaged"));
  EXPECT_FALSE(d.isDamaged());
}

// The first copy may be the one worth recovering, so a later one gets a numbered name: .damaged,
// then .damaged.1.
TEST(PrefsStore, ASecondDamagedFileDoesNotReplaceTheFirstCopy) {
  TempEnv env;
  const QString file = env.prefsFile(kOwn);
  env.writeRawFile(file, "first damage");
  PrefsDomain& d = Preferences::standard();
  ASSERT_TRUE(d.setObject("a", qlonglong(1)));
  env.writeRawFile(file, "second damage!");
  ASSERT_TRUE(d.setObject("b", qlonglong(2)));
  EXPECT_EQ(bytesOf(file + ".damaged"), "first damage");
  EXPECT_EQ(bytesOf(file + ".damaged.1"), "second damage!");
  // Key a is gone: values known from before the second damage are not merged back into the new
  // file.
  EXPECT_EQ(env.readDomainFile(kOwn), QVariant(QVariantMap{{"b", qlonglong(2)}}));
}

TEST(PrefsStore, UnreadableFileIsTreatedAsDamaged) {
  TempEnv env;
  // A folder where the file should be: it cannot be read, whoever runs the test.
  const QString file = env.prefsFile(kOwn);
  ASSERT_TRUE(QDir().mkpath(file));
  // Makes the folder non-empty, and gives the test something to find again after the move.
  ASSERT_TRUE(QFile(file + "/inside").open(QIODevice::WriteOnly));
  PrefsDomain& d = Preferences::standard();
  EXPECT_FALSE(d.persistentDomain());
  EXPECT_TRUE(QFileInfo(file).isDir());

  ASSERT_TRUE(d.setObject("welcomeShown", true));
  // The folder is moved whole, with its contents, just as a damaged file would be.
  EXPECT_TRUE(QFileInfo::exists(file + ".damaged/inside"));
  EXPECT_TRUE(d.boolForKey("welcomeShown"));
}

TEST(PrefsStore, WritesReplaceTheFileAtomically) {
  TempEnv env;
  PrefsDomain& d = Preferences::standard();
  d.setObject("a", 1.0);
  const QString file = env.prefsFile(kOwn);
  // Someone holding the old file (a reader mid-way) keeps a whole old version.
  const QString held = env.root() + "/held.plist";
  // The hard link keeps the old inode reachable under a second name. Had the write gone into the
  // existing file, the held name would show the new bytes too.
  ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(held).constData()), 0);
  const QByteArray before = bytesOf(file);
  const ino_t inode = inodeOf(file);

  d.setObject("b", 2.0);
  EXPECT_NE(inodeOf(file), inode);  // a new file was renamed into place
  EXPECT_EQ(bytesOf(held), before);
  // No temporary file is left behind.
  EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QFileInfo(file).fileName()});
}

TEST(PrefsStore, SeesChangesOfAnotherWriter) {
  TempEnv env;
  PrefsDomain& d = Preferences::standard();
  d.setObject("lineThickness", 2.0);
  EXPECT_EQ(d.doubleForKey("lineThickness"), 2.0);

  // A whole new file, as another process's atomic write leaves it.
  env.writeDomainFile(kOwn, QVariantMap{{"lineThickness", 3.5}, {"extra", "x"}});
  // No synchronize is needed in between: the read itself picks up the new file.
  EXPECT_EQ(d.doubleForKey("lineThickness"), 3.5);

  // Rewritten in place with the very same size: only the modification time tells.
  const QString file = env.prefsFile(kOwn);
  QByteArray bytes = bytesOf(file);
  // Guards the test itself. If the number were spelled differently, the replacement would do
  // nothing and the next check would not test what it claims.
  ASSERT_TRUE(bytes.contains("<real>3.5</real>"));
  bytes.replace("<real>3.5</real>", "<real>4.5</real>");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(bytes);
    // Closing flushes the bytes first. Setting the time before that would let the write stamp the
    // file again.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // An hour back differs from the old time however coarse the clock is. It is also older, so the
    // store has to look for a different time, not a newer one.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                              QFileDevice::FileModificationTime));
  }
  EXPECT_EQ(d.doubleForKey("lineThickness"), 4.5);

  // Deleted by another writer: nothing is left.
  QFile::remove(file);
  EXPECT_FALSE(d.persistentDomain());

  // And a write after that does not bring back what was deleted.
  d.setObject("lineHeight", 0.5);
  // Neither lineThickness nor extra returns, so the write starts from the file's present state and
  // not from remembered values.
  EXPECT_EQ(env.readDomainFile(kOwn), QVariant(QVariantMap{{"lineHeight", 0.5}}));
}

TEST(PrefsStore, NotifiesSynchronouslyInsideEachWriteOnceTheValueIsStored) {
  TempEnv env;
  ChangeLog log(env, "lineColor");
  Preferences::standard().setObject("lineColor", QString("#FF3B30FF"));
  ASSERT_EQ(log.domains.size(), 1);  // already delivered when the write returns
  EXPECT_EQ(log.domains[0], kOwn);
  EXPECT_EQ(log.seenInStore[0], QVariant("#FF3B30FF"));
  EXPECT_EQ(log.seenOnDisk[0], QVariant("#FF3B30FF"));

  Preferences::standard().removeObject("lineColor");
  ASSERT_EQ(log.domains.size(), 2);
  // On removal, too, the listener runs after the fact: the key is already gone from both the store
  // and the file.
  EXPECT_FALSE(log.seenInStore[1].isValid());
  EXPECT_FALSE(log.seenOnDisk[1].isValid());

  // One signal serves all domains and carries the domain's name, so listeners have to filter by
  // it.
  Preferences::domain(kDockDomain).setObject("persistent-apps", QVariantList{});
  ASSERT_EQ(log.domains.size(), 3);
  EXPECT_EQ(log.domains[2], kDockDomain);
}

// A refused name gives a null pointer, which callers must check. The list covers separators,
// relative steps, a leading dot, doubled dots, white space and the empty name.
TEST(PrefsStore, SuiteRefusesNamesThatAreNotPlainFileNames) {
  TempEnv env;
  for (const char* bad :
       {"../x", "a/b", "/etc/passwd", "", ".", "..", ".hidden", "a..b", "a b", "a\nb"}) {
    EXPECT_EQ(Preferences::suite(bad), nullptr) << bad;
  }
  PrefsDomain* old = Preferences::suite("local.kestrelle");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(QFileInfo(old->path()).absolutePath(),
            QFileInfo(Paths::preferencesDir()).absoluteFilePath());
  // Both calls reach one object, so a write through either is seen through the other.
  EXPECT_EQ(old, &Preferences::domain("local.kestrelle"));  // the same domain, not a copy
}

TEST(PrefsStore, AFailedWriteChangesNothingAndIsReported) {
  TempEnv env;
  PrefsDomain& d = Preferences::standard();
  ASSERT_TRUE(d.setObject("lineColor", QString("#FF3B30FF")));
  const QString file = env.prefsFile(kOwn);
  // Its size becomes the limit below: the present file just fits, and one with another key added
  // does not.
  const QByteArray before = bytesOf(file);
  ChangeLog log(env, "lineAfter");
  {
    // The disk is full: the file cannot grow.
    FileSizeLimit full(rlim_t(before.size()));
    EXPECT_FALSE(d.setObject("lineAfter", QStringList{"/Applications/Mail.app"}));
  }
  // The value must not linger in memory after the disk refused it, or this process would see a
  // setting no other reader has.
  EXPECT_FALSE(d.objectForKey("lineAfter").isValid());
  EXPECT_FALSE(d.stringArrayForKey("lineAfter"));
  EXPECT_EQ(d.stringForKey("lineColor"), "#FF3B30FF");
  EXPECT_EQ(bytesOf(file), before);
  EXPECT_TRUE(log.domains.isEmpty());
}

// Changing one key writes the whole dictionary again, so every other value has to survive a full
// parse and write.
TEST(PrefsStore, RewritingKeepsEveryValueNobodyTouched) {
  // Values that are easily lost on the way: an integer of 2^64 - 1, beyond the signed 64-bit
  // range, next to a negative one, and a string with a byte that is not valid UTF-8.
  const QByteArray xml =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
      "<key>big</key><integer>18446744073709551615</integer>"
      "<key>negative</key><integer>-1</integer>"
      "<key>latin1</key><string>Caf\xe9</string>"
      "<key>when</key><date>2069-01-19T03:14:07Z</date>"
      "</dict></plist>";
  BinaryPlist b;
  // A low surrogate with no high one before it is not valid UTF-16, so a detour through UTF-8
  // could replace it.
  const int surrogate = b.utf16(QString(QChar(0xDC00)) + "x");
  const QByteArray binary =
      b.bytes(b.dict({{b.ascii("surrogate"), surrogate}, {b.ascii("negative"), b.integer(-2)}}));
  for (const QByteArray& bytes : {xml, binary}) {
    TempEnv env;
    env.writeRawFile(env.prefsFile(kOwn), bytes);
    const QVariant before = *plist::parse(bytes);
    ASSERT_TRUE(Preferences::standard().setObject("lineThickness", 2.0));
    // Taking out the added key leaves what should equal the original dictionary.
    QVariantMap after = env.readDomainFile(kOwn).toMap();
    EXPECT_EQ(after.take("lineThickness"), QVariant(2.0));
    EXPECT_TRUE(identical(QVariant(after), before)) << bytesOf(env.prefsFile(kOwn)).toStdString();
  }
}

// Here the 1900 date is what cannot be written back. Reads go on working, but every write to the
// domain is refused, since each one would rewrite that date along with the rest.
TEST(PrefsStore, AFileThatCannotBeWrittenBackExactlyIsLeftAsItIs) {
  TempEnv env;
  const QString file = env.prefsFile(kOwn);
  const QByteArray bytes =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
      "<key>born</key><date>1900-01-01T00:00:00Z</date>"
      "<key>lineColor</key><string>#FF3B30FF</string>"
      "</dict></plist>";
  env.writeRawFile(file, bytes);
  PrefsDomain& d = Preferences::standard();
  ChangeLog log(env, "lineThickness");

  EXPECT_EQ(d.stringForKey("lineColor"), "#FF3B30FF");
  EXPECT_EQ(d.objectForKey("born").toDateTime(),
            QDateTime(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc()));
  EXPECT_FALSE(d.setObject("lineThickness", 2.0));
  // Removing the very value that stands in the way is refused as well.
  EXPECT_FALSE(d.removeObject("born"));
  // Even a write that would change nothing: a caller may rely on the failure.
  EXPECT_FALSE(d.setObject("lineColor", QString("#FF3B30FF")));
  EXPECT_FALSE(d.removeObject("absent"));
  EXPECT_EQ(bytesOf(file), bytes);
  EXPECT_EQ(d.doubleForKey("lineThickness"), 0.0);
  EXPECT_TRUE(d.objectForKey("born").isValid());
  EXPECT_TRUE(log.domains.isEmpty());
  // Such a file is readable and therefore not damaged, so it is not moved aside.
  EXPECT_FALSE(QFile::exists(file + ".damaged"));

  // Once the file no longer holds such a value, writes go through again.
  env.writeDomainFile(kOwn, QVariantMap{{"lineColor", "#00FF00FF"}});
  EXPECT_TRUE(d.setObject("lineThickness", 2.0));
  EXPECT_EQ(env.readDomainFile(kOwn),
            QVariant(QVariantMap{{"lineColor", "#00FF00FF"}, {"lineThickness", 2.0}}));
}

// A backend of another system: the callers of the store never notice which one keeps the values.
TEST(PrefsStoreBackend, AnotherBackendServesEveryCallerUnchanged) {
  // Holds pointers to the test's own variables, so the test can inspect what was stored and change
  // it behind the store's back.
  struct Memory : PrefsBackend {
    QVariantMap* kept;
    bool* changed;
    Memory(QVariantMap* k, bool* c) : kept(k), changed(c) {}
    // Reading the flag also clears it, so one outside change is reported once and does not cause a
    // reload at every access.
    bool changedSinceLoad() override { return std::exchange(*changed, false); }
    Loaded load() override { return {*kept}; }
    // Receives the complete dictionary, not just the changed key, so replacing the old contents is
    // enough.
    bool store(const QVariantMap& values) override {
      *kept = values;
      return true;
    }
  };
  TempEnv env;
  QVariantMap kept{{"lineAfter", QVariantList{"/Applications/Mail.app"}}};
  bool changed = false;
  // The factory captures local variables by reference and must be cleared before they go out of
  // scope.
  Preferences::setBackendFactory(
      [&](const QString&, const QString&) { return std::make_unique<Memory>(&kept, &changed); });
  // Comes after the factory is set, so that the domain fetched next is built on the new backend.
  Preferences::reset();
  PrefsDomain& prefs = Preferences::standard();
  EXPECT_EQ(prefs.stringArrayForKey("lineAfter"), QStringList{"/Applications/Mail.app"});
  QSignalSpy notified(&Preferences::instance(), &Preferences::changed);
  EXPECT_TRUE(prefs.setObject("lineThickness", 2.0));
  EXPECT_EQ(kept.value("lineThickness"), QVariant(2.0));
  EXPECT_EQ(notified.count(), 1);
  EXPECT_FALSE(QFile::exists(prefs.path())) << "nothing reached a file";

  // A change the system reports is read at the next access, with a new generation.
  const quint64 before = prefs.generation();
  // Inserted directly, without a call on the domain; only the flag set next tells the store to
  // load again.
  kept.insert("lineHeight", 0.5);
  changed = true;
  EXPECT_EQ(prefs.doubleForKey("lineHeight"), 0.5);
  EXPECT_NE(prefs.generation(), before);
  // The factory goes first and the reset second, so that domains made later do not use the
  // in-memory backend. Both happen while the captured variables still exist.
  Preferences::setBackendFactory({});
  Preferences::reset();
}
