// The dialog that adds or edits one printer directory entry: its directory
// (typed, or chosen with Browse) and its protection. OK is refused, with
// the problem shown at the field, while the directory is empty or holds what
// a setting cannot store.
#ifndef ZEPPRTOPTIONS_DIRECTORY_ENTRY_DIALOG_H
#define ZEPPRTOPTIONS_DIRECTORY_ENTRY_DIALOG_H

#include <QDialog>

#include "DirectoriesModel.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace zepprtoptions {

class DirectoryEntryDialog : public QDialog {
  Q_OBJECT

 public:
  DirectoryEntryDialog(const QString& title, const DirectoryRow& entry, QWidget* parent);

  DirectoryRow entry() const;

  void accept() override;

 private:
  void browse();

  QLineEdit* _directory;
  QComboBox* _protection;
  QLabel* _problem;
};

}  // namespace zepprtoptions

#endif
