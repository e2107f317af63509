/*
 * The settings page: it lays out one section per setting, compares what the sections hold with
 * what was last read, and hands the differences to PageSettings to save. Its state sits in
 * Private, whose sections array holds the last read snapshot and a possible pending reset for each
 * setting. load has to succeed first; it fills the sections and then starts the watcher, which
 * feeds changes made elsewhere into storedChanged. Whether anything is pending is computed from
 * the widgets on demand, and changesChanged is emitted when that answer flips.
 */
#include "PrinterOptionsPage.h"

#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <optional>

#include "PageSettings.h"
#include "SettingInfoText.h"
#include "SettingSections.h"
#include "SettingTexts.h"
#include "SettingsWatcher.h"

namespace zepprtoptions {
namespace {

// Plain text keeps characters such as < in a path or message from being read as markup. The banner
// starts hidden and ShowBanner reveals it once it has text.
QLabel* Banner(QWidget* parent, const QString& objectName, const QString& style) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setMargin(label->fontMetrics().height() / 3);
  label->setStyleSheet(style);
  label->hide();
  return label;
}

void ShowBanner(QLabel* banner, const QString& text) {
  banner->setText(text);
  banner->setAccessibleDescription(text);
  banner->setVisible(!text.isEmpty());
}

}  // namespace

// One setting on the page: its section, what was last read of it, and,
// after Reset, what it reads as once its own value is dropped.
struct SectionState {
  SettingSection* section = nullptr;
  SettingSnapshot stored;
  std::optional<SettingSnapshot> afterReset;

  // What the editor is compared with. If the own value is A and the default B, then after Reset
  // the base is B: leaving B untouched is no edit, and typing A again is one.
  const SettingSnapshot& base() const { return afterReset ? *afterReset : stored; }
};

class PrinterOptionsPage::Private {
 public:
  explicit Private(PrinterOptionsPage* page) : q(page) {}

  void build();
  void refreshAll();
  void show(SectionState& state);
  void showStatus(SectionState& state);
  bool edited(const SectionState& state) const;
  bool lockBoxChanged(const SectionState& state) const;
  bool pending(const SectionState& state) const;
  void reset(SectionState& state);
  void storedChanged(SettingId setting);
  void notifyChanges();
  void showWarnings();
  // Indexes by the number of the setting's id, while build fills the array in table order. Both
  // agree only as long as entry i of the table has the id with number i.
  SectionState& stateOf(SettingId setting) { return sections[static_cast<std::size_t>(setting)]; }

  PrinterOptionsPage* q;
  PageSettings settings;
  SettingsWatcher* watcher = nullptr;
  // Copy used to word origins, lock reasons and warnings. Refresh it before showStatus, or the
  // texts describe older layers than the state beside them.
  std::vector<ZEPSettingLayerStatus> layers;
  bool administration = false;
  QString loadError;
  QString errorText;
  QString liveProblem;  // why changes made elsewhere do not show
  QLabel* modeBanner = nullptr;
  QLabel* warningBanner = nullptr;
  QLabel* errorBanner = nullptr;
  QWidget* content = nullptr;
  std::array<SectionState, ZEPPrtSettingCount> sections;
  // The answer last announced through changesChanged, so that notifyChanges can tell a flip from a
  // repeat.
  bool lastHasChanges = false;
};

void PrinterOptionsPage::Private::build() {
  q->setObjectName(QStringLiteral("printerOptionsPage"));
  q->setAccessibleName(PrinterOptionsPage::tr("Printer options"));
  modeBanner = Banner(q, QStringLiteral("modeBanner"),
                      QStringLiteral("background: #dde8f6; color: #0d2a4d;"));
  modeBanner->setAccessibleName(PrinterOptionsPage::tr("Administration mode"));
  warningBanner = Banner(q, QStringLiteral("warningBanner"),
                         QStringLiteral("background: #fff1cc; color: #4d3500;"));
  warningBanner->setAccessibleName(PrinterOptionsPage::tr("Warning"));
  errorBanner = Banner(q, QStringLiteral("errorBanner"),
                       QStringLiteral("background: #fbdcdc; color: #5c0000; font-weight: bold;"));
  errorBanner->setAccessibleName(PrinterOptionsPage::tr("Error"));

  // Created without a parent; the scroll area takes ownership in setWidget below.
  content = new QWidget;
  content->setObjectName(QStringLiteral("pageContent"));
  auto* contentLayout = new QVBoxLayout(content);
  // One section per setting of the component's table, in its order.
  for (std::size_t i = 0; i < ZEPPrtSettingCount; ++i)
    sections[i].section = MakeSection(ZEPPrtSettingTable[i].id, content);
  for (SectionState& state : sections) {
    contentLayout->addWidget(state.section);
    SettingSection* section = state.section;
    // Typing the old value back leaves nothing pending, so a note about a change made meanwhile no
    // longer applies and is cleared.
    QObject::connect(section, &SettingSection::edited, q, [this, section] {
      SectionState& edited = stateOf(section->setting());
      if (!pending(edited)) section->setNote({});
      notifyChanges();
    });
    QObject::connect(section, &SettingSection::resetRequested, q,
                     [this, section] { reset(stateOf(section->setting())); });
    QObject::connect(section, &SettingSection::lockBoxToggled, q, [this] { notifyChanges(); });
  }
  contentLayout->addStretch(1);
  // Stays disabled until load succeeds, so nothing can be edited before there is a stored value to
  // compare with.
  content->setEnabled(false);

  // In a small window (or at a large scale) the settings scroll; the
  // banners stay in view.
  auto* scroll = new QScrollArea(q);
  scroll->setObjectName(QStringLiteral("pageScroll"));
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);

  auto* layout = new QVBoxLayout(q);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(modeBanner);
  layout->addWidget(warningBanner);
  layout->addWidget(errorBanner);
  layout->addWidget(scroll, 1);
}

bool PrinterOptionsPage::Private::edited(const SectionState& state) const {
  return state.section->value() != state.base().value;
}

// Compares with the stored state, not the one after Reset. Outside administration mode the box is
// hidden and does not count.
bool PrinterOptionsPage::Private::lockBoxChanged(const SectionState& state) const {
  return administration &&
         state.section->lockBoxChecked() != settings.LockedAtOwnLevel(state.stored.state);
}

// A reset counts even when the editor shows the same value as before: an own value equal to the
// default still has to be dropped from the own layer.
bool PrinterOptionsPage::Private::pending(const SectionState& state) const {
  return state.afterReset.has_value() || edited(state) || lockBoxChanged(state);
}

void PrinterOptionsPage::Private::notifyChanges() {
  const bool now = q->hasChanges();
  if (now == lastHasChanges) return;
  lastHasChanges = now;
  emit q->changesChanged(now);
}

// Reads everything anew and discards edits and pending resets. The layers and the mode are fetched
// first because show words its texts from them.
void PrinterOptionsPage::Private::refreshAll() {
  layers = settings.Layers();
  administration = settings.AdministrationMode();
  for (SectionState& state : sections) {
    state.stored = settings.Read(state.section->setting());
    state.afterReset.reset();
    state.section->setNote({});
    show(state);
  }
  if (administration) {
    const auto own = settings.OwnLayer();
    ShowBanner(modeBanner,
               PrinterOptionsPage::tr("Administration mode: you are editing %1, which every user "
                                      "it serves reads. OK and Apply publish it.")
                   .arg(LayerName(own ? own->level : 0, layers)));
  }
  showWarnings();
  notifyChanges();
}

void PrinterOptionsPage::Private::showWarnings() {
  QStringList warnings;
  for (const std::string& warning : zepprtadmin::LayerWarnings(layers))
    warnings.append(QString::fromStdString(warning));
  if (!liveProblem.isEmpty()) warnings.append(liveProblem);
  ShowBanner(warningBanner, warnings.join(QLatin1Char('\n')));
}

// Overwrites the editor and the lock box, so call it only when the edits of this section may be
// lost. To keep them, use showStatus alone.
void PrinterOptionsPage::Private::show(SectionState& state) {
  state.section->setValue(state.base().value);
  state.section->setLockBoxChecked(settings.LockedAtOwnLevel(state.stored.state));
  showStatus(state);
}

// Updates the texts and what is allowed, but leaves the editor's value and the lock box as they
// are. The origin follows a pending reset through base, while the lock and the own value are
// judged by what is stored.
void PrinterOptionsPage::Private::showStatus(SectionState& state) {
  SettingSection* section = state.section;
  section->setOrigin(OriginText(state.base(), layers, administration));
  const std::optional<int> lockLevel = settings.LockingLevelAbove(state.stored.state);
  section->setLockReason(lockLevel ? std::optional<QString>(LockReasonText(*lockLevel, layers))
                                   : std::nullopt);
  // Reset is offered only for an own value that can be dropped now.
  section->setResetOffered(!lockLevel && !state.afterReset &&
                           settings.HasOwnValue(state.stored.state));
  section->setLockBoxShown(administration);
}

// Writes nothing: it previews the value that would apply and remembers the reset for apply.
// Anything typed in this section is replaced by the preview. With afterReset set, showStatus then
// withdraws the Reset button.
void PrinterOptionsPage::Private::reset(SectionState& state) {
  state.afterReset = settings.ReadAfterReset(state.section->setting());
  state.section->setValue(state.afterReset->value);
  state.section->setNote({});
  showStatus(state);
  notifyChanges();
}

// Merges a change made elsewhere into one section. Without pending edits the new value is simply
// shown; a new lock from above discards the edits; otherwise the edits stay and only the base
// beneath them moves. An unchanged snapshot leaves the section alone.
void PrinterOptionsPage::Private::storedChanged(SettingId setting) {
  SectionState& state = stateOf(setting);
  layers = settings.Layers();
  SettingSnapshot now = settings.Read(setting);
  const bool wasLocked = settings.LockingLevelAbove(state.stored.state).has_value();
  const bool nowLocked = settings.LockingLevelAbove(now.state).has_value();
  // Has to be asked while stored still holds the old snapshot: against the new one, an untouched
  // editor would look edited.
  if (!pending(state)) {
    state.stored = std::move(now);
    show(state);
  } else if (nowLocked && !wasLocked) {
    // An edit that can no longer be saved is not kept waiting.
    state.stored = std::move(now);
    state.afterReset.reset();
    show(state);
    state.section->setNote(LockedMeanwhileText());
  } else if (!(now == state.stored)) {
    // Compared before the move below replaces the old snapshot. A change of origin or lock alone
    // updates the status without a note.
    const bool valueChanged = now.value != state.stored.value;
    state.stored = std::move(now);
    // The value beneath the own one may have changed as well, so the preview is read again.
    if (state.afterReset) state.afterReset = settings.ReadAfterReset(setting);
    state.section->setLockBoxChecked(state.section->lockBoxChecked());
    showStatus(state);
    // The edit may now match what is stored: with /a stored and /b typed, another process saving
    // /b leaves nothing to save here, and the note goes.
    if (!pending(state)) {
      state.section->setNote({});
    } else if (valueChanged) {
      state.section->setNote(ChangedMeanwhileText(state.stored, layers, administration));
    }
  }
  showWarnings();
  notifyChanges();
}

PrinterOptionsPage::PrinterOptionsPage(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(this)) {
  d->build();
}

PrinterOptionsPage::~PrinterOptionsPage() = default;

// A second call after success returns at once, so the watcher is created and connected a single
// time. After a failure it may be called again.
bool PrinterOptionsPage::load(const QString& componentPath) {
  if (d->settings.Loaded()) return true;
  std::string error;
  if (!d->settings.Load(componentPath.toStdString(), error)) {
    d->loadError =
        tr("The printer settings cannot be shown: %1").arg(QString::fromStdString(error));
    ShowBanner(d->errorBanner, d->loadError);
    return false;
  }
  d->loadError.clear();
  d->content->setEnabled(true);
  // Fills the sections before the watcher starts, so that storedChanged finds a snapshot to
  // compare with.
  d->refreshAll();

  d->watcher = new SettingsWatcher(this);
  connect(d->watcher, &SettingsWatcher::settingChanged, this,
          [this](SettingId setting) { d->storedChanged(setting); });
  QString reason;
  if (!d->watcher->start(d->settings.ChangePublisher(), reason)) {
    // The page works without; it says that it does not follow changes.
    d->liveProblem =
        tr("Changes made elsewhere are not shown while the page is open: %1.").arg(reason);
    d->showWarnings();
  }
  return true;
}

bool PrinterOptionsPage::isLoaded() const { return d->settings.Loaded(); }

QString PrinterOptionsPage::loadError() const { return d->loadError; }

bool PrinterOptionsPage::administrationMode() const { return d->administration; }

// Computed from the widgets at each call. Before loading there is nothing to compare with, so the
// answer is false.
bool PrinterOptionsPage::hasChanges() const {
  if (!isLoaded()) return false;
  for (const SectionState& state : d->sections)
    if (d->pending(state)) return true;
  return false;
}

QString PrinterOptionsPage::errorText() const { return d->errorText; }

QSize PrinterOptionsPage::sizeHint() const {
  QSize size = d->content->sizeHint();
  // Wrapped texts ask for little width: room for a full path on one line.
  size.setWidth(std::max(size.width(), fontMetrics().averageCharWidth() * 110));
  // heightForWidth gives -1 for content whose height does not depend on its width; the plain hint
  // is used then.
  size.setHeight(d->content->heightForWidth(size.width()) > 0
                     ? std::max(size.height(), d->content->heightForWidth(size.width()))
                     : size.height());
  // Added after the height was worked out, so that a vertical scroll bar does not narrow the
  // content to less than the width measured.
  size.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  for (QLabel* banner : {d->modeBanner, d->warningBanner, d->errorBanner}) {
    // isHidden tells whether the banner itself was hidden. isVisible would be false for each
    // banner while the window is not shown yet, and their height would be missing from the opening
    // size.
    if (!banner->isHidden()) size.rheight() += banner->heightForWidth(size.width());
  }
  return size;
}

// Works in two passes: it first collects and checks all pending sections, then passes the whole
// set to PageSettings in one call. A single bad field stops everything before anything is written.
bool PrinterOptionsPage::apply() {
  if (!isLoaded()) return false;
  std::vector<SettingChange> changes;
  bool inputGood = true;
  SettingSection* firstBad = nullptr;
  for (SectionState& state : d->sections) {
    if (!d->pending(state)) {
      state.section->clearProblems();
      continue;
    }
    SettingChange change;
    change.setting = state.section->setting();
    change.reset = state.afterReset.has_value();
    // A reset without further typing carries no value, so it is sent as a reset alone and the
    // editor is not checked. Typing after Reset sends both.
    if (d->edited(state)) {
      if (!state.section->check()) {
        inputGood = false;
        if (firstBad == nullptr) firstBad = state.section;
        // Goes on to the other sections, so that their problems are marked in the same pass; the
        // focus later goes to the first bad one.
        continue;
      }
      change.value = state.section->value();
    }
    if (d->lockBoxChanged(state)) change.lock = state.section->lockBoxChecked();
    changes.push_back(std::move(change));
  }
  if (!inputGood) {
    d->errorText = tr("Nothing was saved: correct the marked fields of %1 first.")
                       .arg(SettingTitle(firstBad->setting()).toLower());
    ShowBanner(d->errorBanner, d->errorText);
    firstBad->setFocus();
    return false;
  }
  // Nothing to save counts as success, which lets OK close the window. An error left from an
  // earlier attempt is cleared.
  if (changes.empty()) {
    d->errorText.clear();
    ShowBanner(d->errorBanner, {});
    return true;
  }
  if (const std::optional<ChangeFailure> failure = d->settings.Apply(changes)) {
    d->errorText = QString::fromStdString(failure->message);
    ShowBanner(d->errorBanner, d->errorText);
    if (failure->setting) {
      // A lock found on the way shows at its setting, the edits kept.
      SectionState& state = d->stateOf(*failure->setting);
      d->layers = d->settings.Layers();
      // Only the snapshot is renewed. The editor and a pending reset stay, so the user can correct
      // the cause and apply again.
      state.stored = d->settings.Read(*failure->setting);
      d->showStatus(state);
    }
    d->notifyChanges();
    return false;
  }
  d->errorText.clear();
  ShowBanner(d->errorBanner, {});
  // Reading back what was saved makes it the new base, which ends the pending state of each
  // section.
  d->refreshAll();
  return true;
}

void PrinterOptionsPage::cancel() {
  if (!isLoaded()) return;
  // Rolled back before refreshAll, because the reads there answer from the working set.
  d->settings.Rollback();
  d->errorText.clear();
  ShowBanner(d->errorBanner, {});
  for (SectionState& state : d->sections) state.section->clearProblems();
  d->refreshAll();
}

}  // namespace zepprtoptions
