// The printer groups as a table: the group's name and the text naming its
// printers, both edited in place. The printers' text is the group's own:
// the page neither splits nor checks it beyond what a setting can store.
#ifndef ZEPPRTOPTIONS_GROUPS_MODEL_H
#define ZEPPRTOPTIONS_GROUPS_MODEL_H

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

namespace zepprtoptions {

struct GroupRow {
  QString name;
  QString printers;
  bool operator==(const GroupRow&) const = default;
};

class GroupsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { NameColumn, PrintersColumn, ColumnCount };

  explicit GroupsModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const QList<GroupRow>& rows() const { return _rows; }
  void setRows(const QList<GroupRow>& rows);
  void insertEntry(int row, const GroupRow& entry);
  void removeEntry(int row);
  // In place editing can be switched off (a locked setting).
  void setEditable(bool editable);

  void setProblems(const QHash<int, QString>& problems);

 signals:
  // A row was changed by editing in place.
  void edited();

 private:
  QList<GroupRow> _rows;
  QHash<int, QString> _problems;
  bool _editable = true;
};

}  // namespace zepprtoptions

#endif
