// Time from opening the printer options dialog to its first frame on the
// screen, at 10 and at 1,000 printer directories (with 100 printer groups),
// against the floor of an empty QDialog's first frame in the same run.
//
// The dialog is made, loads the component (already loaded, as in an
// application that opened the page before), reads every setting, is shown
// and painted once: the round ends when its first paint has been handled.
// Qt's offscreen platform draws into memory, so no display is needed and
// the figures hold the page's own work rather than an X server's. The
// settings are written into the working set once per size (nothing is
// saved); the page reads them through the component's interfaces.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <cstdlib>
#include <memory>

#include "PrinterOptionsDialog.h"
#include "PrinterOptionsPage.h"
#include "PrinterSettingsSupport.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace {

constexpr long kGroups = 100;

// Notes the first paint of the widget it watches.
class FirstPaint : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

// Shows `dialog` and handles events until its first paint is done.
void ShowUntilPainted(QDialog& dialog) {
  FirstPaint watcher;
  dialog.installEventFilter(&watcher);
  dialog.show();
  QElapsedTimer waited;
  waited.start();
  while (!watcher.painted && waited.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  dialog.removeEventFilter(&watcher);
  if (!watcher.painted) std::abort();
}

bool WriteSettings(long directories) {
  if (!zepbench::WriteAllSettings(directories)) return false;
  ZEPListValZEPUnicodeString names;
  ZEPListValZEPUnicodeString printers;
  for (long i = 0; i < kGroups; ++i) {
    const std::string number = std::to_string(i);
    names.Append(ZEPUnicodeString(("group " + number).c_str()));
    printers.Append(ZEPUnicodeString(("lp" + number + ",lp" + number + "-color").c_str()));
  }
  return zepbench::Settings().SetPrinterGroups(names, printers) == 0 &&
         zepbench::SettingController().Commit(0) == 0;
}

void BM_EmptyDialogFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto dialog = std::make_unique<QDialog>();
    dialog->resize(900, 1000);
    ShowUntilPainted(*dialog);
    state.PauseTiming();
    dialog.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_OptionsDialogFirstFrame(benchmark::State& state) {
  const long directories = state.range(0);
  if (!WriteSettings(directories)) {
    state.SkipWithError("cannot write the settings into the working set");
    return;
  }
  for (auto _ : state) {
    auto dialog = std::make_unique<zepprtoptions::PrinterOptionsDialog>();
    if (!dialog->load()) {
      state.SkipWithError(dialog->page()->loadError().toStdString().c_str());
      return;
    }
    dialog->resize(900, 1000);
    ShowUntilPainted(*dialog);
    state.PauseTiming();
    dialog.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["directories"] = static_cast<double>(directories);
  state.counters["groups"] = static_cast<double>(kGroups);
}

BENCHMARK(BM_EmptyDialogFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OptionsDialogFirstFrame)
    ->Arg(10)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  zeptesting::TemporaryDirectory directory("zep-bench-options-page");
  zeptesting::ScopedSettingsEnvironment settings(directory.Sub("settings"));
  zeptesting::ScopedEnvironment platform{{"QT_QPA_PLATFORM", std::string("offscreen")},
                                         {"XDG_RUNTIME_DIR", directory.Path()}};
  int qtArgc = 1;
  char name[] = "options_page_first_frame_bench";
  char* qtArgv[] = {name, nullptr};
  QApplication application(qtArgc, qtArgv);
  // The controller first, as an application that opened the page before.
  zepbench::Settings();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
