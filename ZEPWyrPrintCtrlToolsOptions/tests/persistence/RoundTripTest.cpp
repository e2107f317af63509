// The printer settings written through ZEPIPrtPrintersSettingAtt and
// committed through ZEPISysSettingController, as another process finds them:
// what was saved comes back unchanged, what was not saved never arrives, and
// Rollback returns to the last commit.
#include <string>
#include <vector>

#include "PersistenceFixture.h"
#include "PrinterSettingValues.h"

namespace prtpersistence {
namespace {

constexpr long kFail = static_cast<long>(E_FAIL);
const SettingResults kAllSucceeded{};
const SettingResults kAllFailed{kFail, kFail, kFail, kFail};

// Non-ASCII text in every setting, with empty entries inside the lists.
PrinterSettings InternationalSettings() {
  return {
      Lists({"/srv/imprimantes/été", "", "/opt/プリンタ/🖨"}, {"Protect", "Free", "Protect"}),
      Path("/home/zoë/nouvelles imprimantes"), Path("/etc/Müller/drivers ✓.cfg"),
      Lists({"Büro", "", "Ελλάδα"}, {"Drucker 1;Drucker 2", "", "εκτυπωτής, \"q\""})};
}

PrinterSettings OtherSettings() {
  return {Lists({"/other/printers"}, {"Free"}), Path("/other/new"), Path("/other/drivers.cfg"),
          Lists({"Other"}, {"p1,p2"})};
}

PrinterSettings EmptySettings() { return {Lists({}, {}), Path(""), Path(""), Lists({}, {})}; }

PrinterSettings LongListSettings() {
  constexpr int kEntries = 2000;
  Strings directories, states, names, printers;
  for (int i = 0; i < kEntries; ++i) {
    const std::string index = std::to_string(i);
    directories.push_back("/printers/å" + index);
    states.push_back(i % 3 == 0 ? "Protect" : "Free");
    names.push_back("group №" + index);
    printers.push_back(i % 7 == 0 ? "" : "printer-" + index + ";printer-" + index + "b");
  }
  return {Lists(directories, states), Path("/new/long"), Path("/drivers/long.cfg"),
          Lists(names, printers)};
}

// What the getters give in a repository that holds nothing at all.
PrinterSettings NothingStoredReads() {
  return {Lists({}, {}), Path("${ZEPUserSettingPath}"),
          Path("${ZEPUserSettingPath}/Printers/Drivers.cfg"), Lists({}, {})};
}

void ExpectSettings(ComponentSession& session, const SettingResults& results,
                    const PrinterSettings& expected) {
  PrinterSettings read;
  EXPECT_EQ(results, ReadAll(session.Settings(), &read));
  EXPECT_EQ(expected, read);
}

class ComponentPersistenceRoundTrip : public PersistenceTest {};

struct RoundTripCase {
  const char* name;
  PrinterSettings written;
  PrinterSettings read;
};

TEST_F(ComponentPersistenceRoundTrip, CommittedSettingsAreReadBackUnchangedByAnotherProcess) {
  const RoundTripCase cases[] = {
      {"non-ASCII text and empty entries", InternationalSettings(), InternationalSettings()},
      // Empty lists and strings are stored as such; the getters then answer
      // their defaults, with success, unlike for settings never stored.
      {"empty lists and empty strings", EmptySettings(), StoredEmptyReadsAsDefaults()},
      {"long lists", LongListSettings(), LongListSettings()},
  };
  int index = 0;
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string directory = _temporary.Sub("case" + std::to_string(index++));
    AsUser(
        "writer",
        [&](ComponentSession& session) {
          EXPECT_EQ(kFail, session.FirstRequestResult());  // nothing stored yet
          EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), c.written));
          EXPECT_EQ(S_OK, session.Controller().Commit(1));
        },
        directory);

    ZEPSettingLayerContent file;
    EXPECT_EQ(S_OK, ReadPrintersFile(directory, &file));

    AsUser(
        "reader",
        [&](ComponentSession& session) {
          // Every setting could be read when the controller was made.
          EXPECT_EQ(0, session.FirstRequestResult());
          ExpectSettings(session, kAllSucceeded, c.read);
          for (Setting setting : kAllSettings) {
            SCOPED_TRACE(SettingName(setting));
            ZEPSettingInfo info;
            EXPECT_EQ(0, DescribeSetting(session.Settings(), setting, &info));
            EXPECT_EQ(ZEPSettingOriginUser, info.Origin);
            EXPECT_EQ(1, info.UserModified);
            EXPECT_EQ(0, info.Locked);
          }
        },
        directory);
  }
}

struct UncommittedCase {
  const char* name;
  bool commitWithoutSaving;  // Commit(0): a rollback point, nothing saved
};

TEST_F(ComponentPersistenceRoundTrip, SettingsNeverCommittedWithSavingDoNotReachAnotherProcess) {
  const UncommittedCase cases[] = {{"no commit", false}, {"Commit(0)", true}};
  int index = 0;
  for (const UncommittedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string directory = _temporary.Sub("case" + std::to_string(index++));
    AsUser(
        "writer",
        [&](ComponentSession& session) {
          EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), InternationalSettings()));
          if (c.commitWithoutSaving) {
            EXPECT_EQ(S_OK, session.Controller().Commit(0));
          }
          // This process sees its own changes all the same.
          ExpectSettings(session, kAllSucceeded, InternationalSettings());
        },
        directory);

    ZEPSettingLayerContent file;
    EXPECT_EQ(S_FALSE, ReadPrintersFile(directory, &file));

    AsUser(
        "reader",
        [&](ComponentSession& session) {
          EXPECT_EQ(kFail, session.FirstRequestResult());
          ExpectSettings(session, kAllFailed, NothingStoredReads());
        },
        directory);
  }
}

TEST_F(ComponentPersistenceRoundTrip, ChangesAfterTheLastSavingCommitAreLostWithTheProcess) {
  AsUser("writer", [&](ComponentSession& session) {
    EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), InternationalSettings()));
    EXPECT_EQ(S_OK, session.Controller().Commit(1));
    EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), OtherSettings()));
    ExpectSettings(session, kAllSucceeded, OtherSettings());
  });
  AsUser("reader", [&](ComponentSession& session) {
    ExpectSettings(session, kAllSucceeded, InternationalSettings());
  });
}

TEST_F(ComponentPersistenceRoundTrip, RollbackReturnsToTheLastCommit) {
  AsUser("first process", [&](ComponentSession& session) {
    // Before any commit of ours, the rollback point is the empty repository
    // that the controller was made over.
    EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), OtherSettings()));
    EXPECT_EQ(S_OK, session.Controller().Rollback());
    ExpectSettings(session, kAllFailed, NothingStoredReads());

    EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), InternationalSettings()));
    EXPECT_EQ(S_OK, session.Controller().Commit(1));
    EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), OtherSettings()));
    ExpectSettings(session, kAllSucceeded, OtherSettings());
    EXPECT_EQ(S_OK, session.Controller().Rollback());
    ExpectSettings(session, kAllSucceeded, InternationalSettings());
    // Left unsaved at exit: the next process finds the commit.
    EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), OtherSettings()));
  });
  AsUser("second process", [&](ComponentSession& session) {
    ExpectSettings(session, kAllSucceeded, InternationalSettings());
    // A new process's rollback point is what the file held when it started.
    EXPECT_EQ(kAllSucceeded, WriteAll(session.Settings(), OtherSettings()));
    EXPECT_EQ(S_OK, session.Controller().Rollback());
    ExpectSettings(session, kAllSucceeded, InternationalSettings());
  });
}

}  // namespace
}  // namespace prtpersistence
