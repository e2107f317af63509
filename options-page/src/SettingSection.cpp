/*
 * The frame that a setting's editor sits in: under the editor it shows the problem, the origin,
 * the lock, a note, the Reset button and the administration lock box. It holds no settings logic:
 * the page pushes texts and states in through the setters, and clicks go out as resetRequested and
 * lockBoxToggled. The parts that apply only at times start hidden or disabled until a setter turns
 * them on. Texts are also set as accessible descriptions, so that screen readers get what is
 * displayed.
 */
#include "SettingSection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "PadlockIcon.h"
#include "SettingTexts.h"

namespace zepprtoptions {
namespace {

// Plain text, because paths and messages are shown here and must not be read as markup.
// Selectable, so that they can be copied.
QLabel* WrappedLabel(QWidget* parent, const QString& objectName) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

SettingSection::SettingSection(SettingId setting, const SectionTexts& texts, QWidget* parent)
    : QGroupBox(SettingTitle(setting), parent), _setting(setting) {
  // Prefix of the object names: a short name of abc gives abcSection, abcReset and abcLockBox.
  // Changing a suffix breaks style sheets or lookups that use the name.
  const QString name = QString::fromLatin1(ZEPPrtSetting(setting).shortName);
  setObjectName(name + QStringLiteral("Section"));

  // Stays empty here and is placed at the top of the section, for the controls that edit the
  // value. It gets its owner when it is added to the main layout below.
  _editorLayout = new QVBoxLayout;
  _problem = WrappedLabel(this, name + QStringLiteral("Problem"));
  _problem->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
  _problem->setAccessibleName(tr("Problem with %1").arg(SettingTitle(setting)));
  _problem->hide();

  _origin = WrappedLabel(this, name + QStringLiteral("Origin"));
  _origin->setAccessibleName(tr("Where %1 comes from").arg(SettingTitle(setting)));

  _padlock = new QLabel(this);
  _padlock->setObjectName(name + QStringLiteral("Padlock"));
  const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  _padlock->setPixmap(PadlockIcon().pixmap(iconSize, iconSize));
  _padlock->setAccessibleName(tr("Locked"));
  _lockReason = WrappedLabel(this, name + QStringLiteral("LockReason"));
  _lockReason->setAccessibleName(tr("Why %1 is locked").arg(SettingTitle(setting)));
  auto* lockRow = new QHBoxLayout;
  lockRow->addWidget(_padlock, 0, Qt::AlignTop);
  lockRow->addWidget(_lockReason, 1);
  _padlock->hide();
  _lockReason->hide();

  _note = WrappedLabel(this, name + QStringLiteral("Note"));
  _note->setAccessibleName(tr("Note on %1").arg(SettingTitle(setting)));
  _note->setStyleSheet(QStringLiteral("color: #7a4a00;"));
  _note->hide();

  _reset = new QPushButton(texts.reset, this);
  _reset->setObjectName(name + QStringLiteral("Reset"));
  // In a dialog, an auto-default button becomes the default one when it has the focus, and Return
  // would then press Reset instead of OK.
  _reset->setAutoDefault(false);
  _reset->setAccessibleName(tr("Reset %1").arg(SettingTitle(setting)));
  _reset->setAccessibleDescription(
      tr("Drops your own value, so that the administrator's value or the default applies"));
  _reset->setEnabled(false);
  connect(_reset, &QPushButton::clicked, this, &SettingSection::resetRequested);

  _lockBox = new QCheckBox(texts.lock, this);
  _lockBox->setObjectName(name + QStringLiteral("LockBox"));
  _lockBox->setAccessibleName(tr("Lock %1 for all users").arg(SettingTitle(setting)));
  _lockBox->setAccessibleDescription(
      tr("Locks the setting at this administration level, so that no user can change it"));
  _lockBox->hide();
  connect(_lockBox, &QCheckBox::toggled, this, &SettingSection::lockBoxToggled);

  auto* stateRow = new QHBoxLayout;
  stateRow->addWidget(_origin, 1);
  stateRow->addWidget(_reset, 0, Qt::AlignTop);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(_editorLayout);
  layout->addWidget(_problem);
  layout->addLayout(stateRow);
  layout->addLayout(lockRow);
  layout->addWidget(_note);
  layout->addWidget(_lockBox);
}

// Call it once the editor's controls exist. Reset and the lock box are created before them, and
// Qt's default tab order follows creation, so they would otherwise come first.
void SettingSection::orderTabsAfter(QWidget* lastEditorControl) {
  setTabOrder(lastEditorControl, _reset);
  setTabOrder(_reset, _lockBox);
}

void SettingSection::setOrigin(const QString& text) {
  _origin->setText(text);
  _origin->setAccessibleDescription(text);
}

// A reason means locked and none means unlocked, so text, padlock and editability change together.
// The lock box is left alone.
void SettingSection::setLockReason(const std::optional<QString>& reason) {
  _locked = reason.has_value();
  _padlock->setVisible(_locked);
  _lockReason->setVisible(_locked);
  _lockReason->setText(reason.value_or(QString()));
  _lockReason->setAccessibleDescription(reason.value_or(QString()));
  _padlock->setAccessibleDescription(reason.value_or(QString()));
  setEditable(!_locked);
}

void SettingSection::setNote(const QString& text) {
  _note->setText(text);
  _note->setAccessibleDescription(text);
  _note->setVisible(!text.isEmpty());
}

void SettingSection::setResetOffered(bool offered) { _reset->setEnabled(offered); }

void SettingSection::setLockBoxShown(bool shown) { _lockBox->setVisible(shown); }

// Sets the box from code without emitting toggled. Otherwise lockBoxToggled would make the page
// recount its changes in the middle of a refresh, when other sections may still hold old values.
void SettingSection::setLockBoxChecked(bool checked) {
  const QSignalBlocker quiet(_lockBox);
  _lockBox->setChecked(checked);
}

bool SettingSection::lockBoxChecked() const { return _lockBox->isChecked(); }

// An empty text takes the problem away and hides the label, so no blank line is left in the
// layout.
void SettingSection::showProblem(const QString& text) {
  _problem->setText(text);
  _problem->setAccessibleDescription(text);
  _problem->setVisible(!text.isEmpty());
}

// Puts the problem before the usual description, so that a screen reader speaks it first: "Not
// found." and "Full path" become "Not found. Full path". An empty problem restores the description
// alone.
void SettingSection::describe(QWidget* widget, const QString& description, const QString& problem) {
  widget->setAccessibleDescription(problem.isEmpty() ? description
                                                     : problem + QLatin1Char(' ') + description);
}

}  // namespace zepprtoptions
