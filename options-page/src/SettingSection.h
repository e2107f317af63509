// One setting on the page: a group box with the setting's editor (made by
// the kind of setting, SettingSections.h) above its state: where the value
// comes from, a padlock with the reason when a more authoritative level
// locks it, a note when its stored value changed during an edit, Reset, and
// in administration mode the box that locks it for every user.
//
// The section only shows and collects; PrinterOptionsPage decides what is
// offered and what is saved.
#ifndef ZEPPRTOPTIONS_SETTING_SECTION_H
#define ZEPPRTOPTIONS_SETTING_SECTION_H

#include <QGroupBox>
#include <optional>

#include "PageSettings.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zepprtoptions {

// The mnemonic texts of a section's own controls.
struct SectionTexts {
  QString reset;  // "&Reset"
  QString lock;   // "&Lock this setting for all users"
};

class SettingSection : public QGroupBox {
  Q_OBJECT

 public:
  SettingSection(SettingId setting, const SectionTexts& texts, QWidget* parent);

  SettingId setting() const { return _setting; }

  // The value the editor holds.
  virtual SettingValue value() const = 0;
  // Shows a value; the user's edit of it, if any, is gone.
  virtual void setValue(const SettingValue& value) = 0;
  // Checks what the editor holds and marks every problem at its field;
  // true when there is none.
  virtual bool check() = 0;
  virtual void clearProblems() = 0;
  // Whether the editor's controls take input (a locked setting's do not).
  virtual void setEditable(bool editable) = 0;

  void setOrigin(const QString& text);
  // The padlock and the reason; nothing when not locked.
  void setLockReason(const std::optional<QString>& reason);
  void setNote(const QString& text);
  void setResetOffered(bool offered);
  // Administration mode: the lock box is shown.
  void setLockBoxShown(bool shown);
  void setLockBoxChecked(bool checked);
  bool lockBoxChecked() const;

  bool locked() const { return _locked; }

  // Puts Reset and the lock box after `lastEditorControl` in the tab
  // order, as they are shown below the editor. Called once the editor is
  // built.
  void orderTabsAfter(QWidget* lastEditorControl);

 signals:
  // The user changed the editor's value.
  void edited();
  void resetRequested();
  void lockBoxToggled(bool checked);

 protected:
  QVBoxLayout* editorLayout() const { return _editorLayout; }
  // The words below the editor that say what is wrong with it.
  void showProblem(const QString& text);
  // Gives the accessible description of `widget`, with the problem first
  // when there is one.
  static void describe(QWidget* widget, const QString& description, const QString& problem);

 private:
  SettingId _setting;
  bool _locked = false;
  QVBoxLayout* _editorLayout;
  QLabel* _problem;
  QLabel* _origin;
  QLabel* _padlock;
  QLabel* _lockReason;
  QLabel* _note;
  QPushButton* _reset;
  QCheckBox* _lockBox;
};

}  // namespace zepprtoptions

#endif
