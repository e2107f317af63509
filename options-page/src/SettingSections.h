// The editors of the three kinds of setting: the printer directories (an
// ordered table with Add, Edit, Remove, Move up, Move down), a path (a text
// field with Browse, and what its ${NAME} references mean here) and the
// printer groups (a table edited in place, with Add and Remove).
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
  PathSection(SettingId setting, QWidget* parent);

  SettingValue value() const override;
  void setValue(const SettingValue& value) override;
  bool check() override;
  void clearProblems() override;
  void setEditable(bool editable) override;

  QLineEdit* field() const { return _field; }

 private:
  void browse();
  void showMeaning();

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

}  // namespace zepprtoptions

#endif
