// The printer directories as a table: directory, protection, and what the
// directory means on this machine when it holds ${NAME} references.
//
// The rows are the page's copy of the setting, edited through the page's
// buttons and dialog; problems found by the input checks are marked per row
// (background, tool tip and accessible description) until the rows change.
#ifndef ZEPPRTOPTIONS_DIRECTORIES_MODEL_H
#define ZEPPRTOPTIONS_DIRECTORIES_MODEL_H

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

namespace zepprtoptions {

struct DirectoryRow {
  QString directory;
  bool protect = false;
  bool operator==(const DirectoryRow&) const = default;
};

class DirectoriesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { DirectoryColumn, ProtectionColumn, MeaningColumn, ColumnCount };

  explicit DirectoriesModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const QList<DirectoryRow>& rows() const { return _rows; }
  void setRows(const QList<DirectoryRow>& rows);
  void insertEntry(int row, const DirectoryRow& entry);
  void replaceEntry(int row, const DirectoryRow& entry);
  void removeEntry(int row);
  // Moves the entry at `from` one place up (-1) or down (+1).
  void moveEntry(int from, int by);

  // Problems by row; an empty map clears the marks.
  void setProblems(const QHash<int, QString>& problems);

  static QString protectionText(bool protect);

 private:
  void entriesChanged();

  QList<DirectoryRow> _rows;
  QList<QString> _meanings;  // per row, made when the row is set
  QHash<int, QString> _problems;
};

}  // namespace zepprtoptions

#endif
