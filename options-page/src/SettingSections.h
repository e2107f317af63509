// The editors of the settings, by the kind the component's table gives
// each: the printer directories (an ordered table with Add, Edit, Remove,
// Move up, Move down, each entry protected or free), a path (a text field
// with Browse for a directory or a file, and what its ${NAME} references
// mean here) and the printer groups (a table edited in place, with Add and
// Remove). MakeSection makes the one of a setting, with its words.
#ifndef ZEPPRTOPTIONS_SETTING_SECTIONS_H
#define ZEPPRTOPTIONS_SETTING_SECTIONS_H

#include "DirectoriesModel.h"
#include "GroupsModel.h"
#include "SettingSection.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zepprtoptions {

class DirectoriesSection : public SettingSection {
  Q_OBJECT

 public:
  explicit DirectoriesSection(QWidget* parent);

  SettingValue value() const override;
  void setValue(const SettingValue& value) override;
  bool check() override;
  void clearProblems() override;
  void setEditable(bool editable) override;

  QTableView* table() const { return _table; }
  DirectoriesModel* model() const { return _model; }

 private:
  int currentRow() const;
  void selectRow(int row);
  void updateButtons();
  void addEntry();
  void editEntry();
  void removeEntry();
  void moveEntry(int by);

  DirectoriesModel* _model;
  QTableView* _table;
  QPushButton* _add;
  QPushButton* _edit;
  QPushButton* _remove;
  QPushButton* _up;
  QPushButton* _down;
  bool _editable = true;
};

class PathSection : public SettingSection {
  Q_OBJECT

 public:
  // `setting` is a path setting of the component's table.
  PathSection(SettingId setting, QWidget* parent);

  SettingValue value() const override;
  void setValue(const SettingValue& value) override;
  bool check() override;
  void clearProblems() override;
  void setEditable(bool editable) override;

  QLineEdit* field() const { return _field; }

 private:
  // The words of a path setting's section.
  struct PathWords {
    SectionTexts section;
    QString description;  // the field's accessible description
    QString label;        // with its mnemonic
    QString browse;       // the Browse button, with its mnemonic
    QString browseName;   // the Browse button's accessible name
  };
  static PathWords WordsOf(SettingId setting);
  PathSection(SettingId setting, const PathWords& words, QWidget* parent);

  void browse();
  void showMeaning();

  ZEPPrtPathTarget _target;  // what Browse chooses: a directory or a file
  QLineEdit* _field;
  QPushButton* _browse;
  QLabel* _meaning;
  QString _description;
  bool _showingValue = false;  // setValue's own change of the text
};

class GroupsSection : public SettingSection {
  Q_OBJECT

 public:
  explicit GroupsSection(QWidget* parent);

  SettingValue value() const override;
  void setValue(const SettingValue& value) override;
  bool check() override;
  void clearProblems() override;
  void setEditable(bool editable) override;

  QTableView* table() const { return _table; }
  GroupsModel* model() const { return _model; }

 private:
  void updateButtons();
  void addGroup();
  void removeGroup();

  GroupsModel* _model;
  QTableView* _table;
  QPushButton* _add;
  QPushButton* _remove;
  bool _editable = true;
};

// The section of a setting of the component's table, made by its kind:
// a list whose second column takes state words (the printer directories),
// a path, a list of free text (the printer groups); each with the setting's
// own words.
SettingSection* MakeSection(SettingId setting, QWidget* parent);

}  // namespace zepprtoptions

#endif
