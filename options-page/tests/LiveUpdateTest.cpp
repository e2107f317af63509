// The page while it is open and something else changes the settings:
// another process saves the user's file, an administrator publishes a level
// (where there was none) or locks a setting, another administrator
// publishes the level the page edits in administration mode; and a host
// application listening beside the page. A setting without an edit shows
// the change at once; an edited one keeps the edit and says so; a lock that
// appears disables its setting at once.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QThread>

#include "PageTestSupport.h"
#include "PrinterOptionsPage.h"
#include "ZEPEventSubscriber.h"
#include "ZEPSettingChangeNotification.h"

namespace zepprtoptions::testing {
namespace {

using LiveUpdateTest = PageTest;

constexpr int kWaitMs = 10000;

TEST_F(LiveUpdateTest, ASaveByAnotherProcessShowsInEverySettingNotBeingEdited) {
  Tool({"set-new-directory", "/home/me/old"});
  Open();
  auto* field = Find<QLineEdit>("new-directoryField");
  Tool({"set-new-directory", "/home/me/from-elsewhere"});
  Tool({"set-groups", "office=lp1"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == "/home/me/from-elsewhere"; }, kWaitMs))
      << field->text().toStdString();
  auto* groups = Find<QTableView>("groupsTable");
  EXPECT_TRUE(QTest::qWaitFor([&] { return groups->model()->rowCount() == 1; }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return Find<QLabel>("new-directoryOrigin")->text().toStdString() ==
               "From: your own settings (" + user + "/Printers.zepsettings, version 3)";
      },
      kWaitMs))
      << Find<QLabel>("new-directoryOrigin")->text().toStdString();
  EXPECT_FALSE(dialog->page()->hasChanges());
  EXPECT_FALSE(Find<QLabel>("new-directoryNote")->isVisible());
}

TEST_F(LiveUpdateTest, ALevelPublishedWhereThereWasNoneShowsAndItsLockDisablesAtOnce) {
  Open();
  auto* field = Find<QLineEdit>("driver-configField");
  ASSERT_TRUE(field->isEnabled());
  AdminTool({"set-driver-config", "/srv/zep/Drivers.cfg"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == "/srv/zep/Drivers.cfg"; }, kWaitMs))
      << field->text().toStdString();
  EXPECT_TRUE(field->isEnabled());
  AdminTool({"lock", "driver-config"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return !field->isEnabled(); }, kWaitMs));
  EXPECT_TRUE(Find<QLabel>("driver-configPadlock")->isVisible());
  EXPECT_FALSE(Find<QPushButton>("driver-configBrowse")->isEnabled());
  EXPECT_EQ(Find<QLabel>("driver-configLockReason")->text().toStdString(),
            "Locked by administration level 0 (" + site +
                "): only the administrator of that directory can change it");
}

TEST_F(LiveUpdateTest, AnEditIsKeptAcrossAChangeOfItsStoredValueAndSavedOverIt) {
  Tool({"set-new-directory", "/home/me/old"});
  Open();
  auto* field = Find<QLineEdit>("new-directoryField");
  TypeInto(field, "/home/me/being-typed");
  Tool({"set-new-directory", "/home/me/meanwhile"});
  Tool({"set-driver-config", "/home/me/meanwhile.cfg"});
  auto* note = Find<QLabel>("new-directoryNote");
  EXPECT_TRUE(QTest::qWaitFor([&] { return note->isVisible(); }, kWaitMs));
  EXPECT_EQ(note->text().toStdString(),
            "The stored value changed meanwhile: it is now \"/home/me/meanwhile\", from your own "
            "settings (" +
                user +
                "/Printers.zepsettings, version 3). Your change is kept: OK or Apply saves it over "
                "that value, Cancel drops it.");
  EXPECT_EQ(field->text().toStdString(), "/home/me/being-typed");
  // The setting not being edited shows its change.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Find<QLineEdit>("driver-configField")->text() == "/home/me/meanwhile.cfg"; },
      kWaitMs));
  Click(Find<QPushButton>("okButton"));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Get("new-directory"), "/home/me/being-typed");
  EXPECT_EQ(Get("driver-config"), "/home/me/meanwhile.cfg");
}

TEST_F(LiveUpdateTest, ALockThatAppearsDuringAnEditDisablesTheSettingAndSaysTheEditWasDropped) {
  Open();
  auto* field = Find<QLineEdit>("new-directoryField");
  TypeInto(field, "/home/me/being-typed");
  AdminTool({"set-new-directory", "/srv/zep/new"});
  AdminTool({"lock", "new-directory"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return !field->isEnabled(); }, kWaitMs));
  EXPECT_EQ(field->text().toStdString(), "/srv/zep/new");
  EXPECT_EQ(Find<QLabel>("new-directoryNote")->text().toStdString(),
            "This setting was locked meanwhile, so your change to it cannot be saved and was "
            "dropped; the locked value is shown.");
  EXPECT_FALSE(dialog->page()->hasChanges());
}

TEST_F(LiveUpdateTest, InAdministrationModeAnotherAdministratorsPublishShowsAndAnEditIsKept) {
  AdminTool({"set-driver-config", "/srv/zep/first.cfg"});
  Open(true);
  auto* driver = Find<QLineEdit>("driver-configField");
  auto* field = Find<QLineEdit>("new-directoryField");
  ASSERT_EQ(driver->text().toStdString(), "/srv/zep/first.cfg");
  TypeInto(field, "/srv/zep/being-typed");
  // Another administrator publishes the level this page edits.
  AdminTool({"set-driver-config", "/srv/zep/second.cfg"});
  AdminTool({"set-new-directory", "/srv/zep/theirs"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return driver->text() == "/srv/zep/second.cfg"; }, kWaitMs))
      << driver->text().toStdString();
  auto* note = Find<QLabel>("new-directoryNote");
  EXPECT_TRUE(QTest::qWaitFor([&] { return note->isVisible(); }, kWaitMs));
  EXPECT_NE(note->text().toStdString().find("\"/srv/zep/theirs\""), std::string::npos)
      << note->text().toStdString();
  EXPECT_EQ(field->text().toStdString(), "/srv/zep/being-typed");
  EXPECT_EQ(
      Find<QLabel>("driver-configOrigin")->text().toStdString(),
      "From: this level, administration level 0 (" + site + "/Printers.zepsettings, version 3)");
  // OK publishes the edit over theirs and keeps their other change.
  Click(Find<QPushButton>("okButton"));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Get("new-directory"), "/srv/zep/being-typed");
  EXPECT_EQ(Get("driver-config"), "/srv/zep/second.cfg");
}

// A host application beside the page: subscribed to every setting
// controller's changes, it hears what the page saves and what another
// process saves, in the dispatch the page runs on the widgets' thread.
class HostListener : public ZEPEventSubscriber {
 public:
  void OnChange(ZEPBaseUnknown*, void* data) {
    const auto* event = static_cast<const ZEPSettingChangeEvent*>(data);
    heard.append(QString::fromUtf8(event->setting) + QLatin1Char(':') +
                 QString::number(event->cause));
    threads.insert(QThread::currentThread());
  }
  QStringList heard;
  QSet<QThread*> threads;
};

TEST_F(LiveUpdateTest, AHostSubscribedBesideThePageHearsItsSavesAndOthers) {
  Open();
  auto* listener = new HostListener;
  ASSERT_EQ(S_OK, listener->AddSubscription("ZEPISysSettingController",
                                            static_cast<ZEPEventCallback>(&HostListener::OnChange),
                                            nullptr));
  TypeInto(Find<QLineEdit>("new-directoryField"), "/home/me/from-the-page");
  Click(Find<QPushButton>("applyButton"));
  const QString ownCommit = QStringLiteral("NewPrinterDirectory:%1").arg(ZEPSettingChangeOwnCommit);
  EXPECT_TRUE(QTest::qWaitFor([&] { return listener->heard.contains(ownCommit); }, kWaitMs))
      << listener->heard.join(' ').toStdString();
  Tool({"set-driver-config", "/home/me/elsewhere.cfg"});
  const QString saved =
      QStringLiteral("DriverConfigurationPath:%1").arg(ZEPSettingChangeUserFileSaved);
  EXPECT_TRUE(QTest::qWaitFor([&] { return listener->heard.contains(saved); }, kWaitMs))
      << listener->heard.join(' ').toStdString();
  EXPECT_EQ(listener->threads, QSet<QThread*>{QThread::currentThread()});
  EXPECT_EQ(S_OK, listener->RemoveSubscriberCallbacks());
  listener->Release();
}

}  // namespace
}  // namespace zepprtoptions::testing
