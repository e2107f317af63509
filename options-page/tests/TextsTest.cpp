// The page's words: the lock's reason is the tool's own line; ${NAME}
// references read as this machine's values; the input checks' verdicts;
// the texts to translate are all in the tree's .ts file; the desktop entry
// is one that desktops read.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>

#include "InputCheck.h"
#include "PageTestSupport.h"
#include "VariableMeaning.h"

namespace zepprtoptions::testing {
namespace {

using TextsTest = PageTest;

// The administrator tool sets and locks the setting first, so the plain tool's write is refused
// with status 4 and names the lock. The page must then show the same wording, which keeps the two
// programs from drifting apart.
TEST_F(TextsTest, LockReasonIsTheToolsOwnLine) {
  AdminTool({"set-new-directory", "/srv/new"});
  AdminTool({"lock", "new-directory"});
  const ToolRun refused = RunTool({"set-new-directory", "/home/me/x"});
  ASSERT_EQ(refused.status, 4) << refused.err;
  // "zepprtadmin: NewPrinterDirectory is locked by ...\n"
  const std::string prefix = "zepprtadmin: NewPrinterDirectory is locked by ";
  // rfind with position 0 looks only at the start of the text, so this is a starts-with test. It
  // has to hold before the prefix is cut off below.
  ASSERT_EQ(refused.err.rfind(prefix, 0), 0u) << refused.err;
  // The extra 1 taken off the length drops the newline that ends the tool's line; the label has
  // none.
  const std::string toolReason =
      refused.err.substr(prefix.size(), refused.err.size() - prefix.size() - 1);
  Open();
  EXPECT_EQ(Find<QLabel>("new-directoryLockReason")->text().toStdString(),
            "Locked by " + toolReason);
}

// hasVariables is held apart from the text because a value without a reference gives an empty
// description, which is not the same as a reference that has no value here.
struct MeaningCase {
  const char* stored;
  const char* expected;  // DescribeMeaning
  bool hasVariables;
};

// The variables are set and unset here so that the result does not hang on the caller's
// environment. An empty variable reads like an unset one. When text is left over, the note follows
// it in parentheses, as in "/x (ZEPPageTestUnset is not set here)"; when nothing is left, the note
// stands alone.
TEST(VariableMeaningTest, ReferencesReadAsThisMachinesValues) {
  ::setenv("ZEPPageTestA", "/srv/a", 1);
  ::setenv("ZEPPageTestEmpty", "", 1);
  ::unsetenv("ZEPPageTestUnset");
  const MeaningCase cases[] = {
      {"/plain/path", "", false},
      {"${ZEPPageTestA}", "/srv/a", true},
      {"${ZEPPageTestA}/sub/${ZEPPageTestA}", "/srv/a/sub//srv/a", true},
      {"${ZEPPageTestUnset}/x", "/x (ZEPPageTestUnset is not set here)", true},
      {"${ZEPPageTestEmpty}", "ZEPPageTestEmpty is not set here", true},
      {"${ZEPPageTestUnset}${ZEPPageTestEmpty}",
       "ZEPPageTestUnset, ZEPPageTestEmpty are not set here", true},
      {"$ZEPPageTestA/x", "", false},    // only ${...} is a reference
      {"/a/${ZEPPageTestA", "", false},  // not closed
      {"${ZEPPageTestA}/${", "/srv/a/${", true},
  };
  for (const MeaningCase& c : cases) {
    const VariableMeaning meaning = MeaningOnThisMachine(QString::fromUtf8(c.stored));
    EXPECT_EQ(meaning.hasVariables, c.hasVariables) << c.stored;
    EXPECT_EQ(DescribeMeaning(meaning).toStdString(), c.expected) << c.stored;
  }
}

// The limits are tested on both sides: 16 * 1024 * 1024 = 16777216 one-byte characters pass and
// one more is refused, and likewise 1 << 20 = 1048576 entries.
TEST(InputCheckTest, RefusesWhatASettingCannotStoreAndEntriesWithoutTheirName) {
  EXPECT_TRUE(StorableTextProblem(QStringLiteral("/srv/ünïcode/€/𝄞")).isEmpty());
  EXPECT_TRUE(StorableTextProblem(QString()).isEmpty());
  // The length is passed explicitly, since a NUL would otherwise end the string after "a". The two
  // cases below are halves of a surrogate pair on their own, which have no UTF-8 form; the
  // complete pair in the first check passes.
  EXPECT_FALSE(StorableTextProblem(QString::fromUtf16(u"a\0b", 3)).isEmpty());
  EXPECT_FALSE(StorableTextProblem(QString::fromUtf16(u"\xDC00", 1)).isEmpty());
  EXPECT_FALSE(StorableTextProblem(QString::fromUtf16(u"x\xD800", 2)).isEmpty());
  EXPECT_TRUE(StorableTextProblem(QString(16 * 1024 * 1024, u'x')).isEmpty());
  EXPECT_EQ(StorableTextProblem(QString(16 * 1024 * 1024 + 1, u'x')).toStdString(),
            "is 16777217 bytes long, more than a setting holds (16777216 bytes): shorten it");
  // Blanks alone are no directory, but blanks around or inside a path are accepted, as they may
  // belong to its name.
  EXPECT_FALSE(DirectoryProblem(QStringLiteral(" \t")).isEmpty());
  EXPECT_TRUE(DirectoryProblem(QStringLiteral(" /a b ")).isEmpty());
  EXPECT_FALSE(GroupNameProblem(QString()).isEmpty());
  EXPECT_TRUE(GroupNameProblem(QStringLiteral("office")).isEmpty());
  EXPECT_TRUE(EntryCountProblem(1 << 20).isEmpty());
  EXPECT_FALSE(EntryCountProblem((1 << 20) + 1).isEmpty());
}

// Every text the page shows is in translations/zepprtoptions.ts, as
// lupdate finds them in the sources now.
TEST(TranslationTest, TheTreesTemplateHoldsEveryText) {
  const QString source = QStringLiteral(ZEPPRTOPTIONS_SOURCE_DIR);
  const QString tree = source + QStringLiteral("/translations/zepprtoptions.ts");
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString fresh = scratch.filePath(QStringLiteral("zepprtoptions.ts"));
  // lupdate rewrites the file it is given, so it works on a copy and the source tree stays
  // untouched. QFile::copy does not overwrite, which the new scratch directory makes sure is not
  // needed.
  ASSERT_TRUE(QFile::copy(tree, fresh));
  QProcess lupdate;
  // Without locations, moving code between lines does not change the file. With -no-obsolete,
  // entries whose text has left the sources are dropped, so leftovers in the tree's file also fail
  // the comparison.
  lupdate.start(QStringLiteral(ZEPPRTOPTIONS_LUPDATE),
                {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                 QStringLiteral("-no-obsolete"), source + QStringLiteral("/src"),
                 source + QStringLiteral("/include"), source + QStringLiteral("/program"),
                 QStringLiteral("-ts"), fresh});
  ASSERT_TRUE(lupdate.waitForFinished(60000));
  ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
  QFile before(tree);
  QFile after(fresh);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(before.readAll(), after.readAll())
      << "translations/zepprtoptions.ts misses texts: run cmake --build build/default --target "
         "zepprtoptions_lupdate";
}

TEST(DesktopEntryTest, IsValid) {
  const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  if (validate.isEmpty()) {
    GTEST_SKIP() << "desktop-file-validate is missing (Debian's desktop-file-utils; "
                    "scripts/install-dependencies installs it)";
  }
  QProcess process;
  process.start(validate, {QStringLiteral(ZEPPRTOPTIONS_DESKTOP_ENTRY)});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
  // The validator can print warnings and still exit with 0, so silence is required too. The
  // message above is evaluated only when its check fails, so after a success the output is still
  // unread here.
  EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

}  // namespace
}  // namespace zepprtoptions::testing
