/*
 * Holds the printer groups as an editable table. The view writes through setData(), which changes
 * a cell and reports it with edited(), while the page itself changes rows through setRows(),
 * insertEntry() and removeEntry(), which do not emit that signal. Problem marks are kept by row
 * number and are dropped when rows are replaced, added or removed.
 */
#include "GroupsModel.h"

#include <QBrush>
#include <algorithm>

namespace zepprtoptions {

GroupsModel::GroupsModel(QObject* parent) : QAbstractTableModel(parent) {}

int GroupsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int GroupsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant GroupsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _rows.size()) return {};
  const GroupRow& row = _rows.at(index.row());
  const auto problem = _problems.constFind(index.row());
  // Only the name cell is marked, unlike the directories, where the whole row is.
  const bool marked = problem != _problems.constEnd() && index.column() == NameColumn;
  switch (role) {
    case Qt::DisplayRole:
    // The editor opens with the same text the cell shows.
    case Qt::EditRole:
      return index.column() == NameColumn ? row.name : row.printers;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
      if (marked) return *problem;
      return {};
    case Qt::BackgroundRole:
      if (marked) return QBrush(QColor(255, 205, 205));
      return {};
    case Qt::ForegroundRole:
      if (marked) return QBrush(QColor(90, 0, 0));
      return {};
    default:
      return {};
  }
}

bool GroupsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // The lock is checked here as well as in flags(), so a write that does not come from an editor
  // is refused too.
  if (!index.isValid() || role != Qt::EditRole || !_editable || index.row() >= _rows.size())
    return false;
  GroupRow& row = _rows[index.row()];
  QString& field = index.column() == NameColumn ? row.name : row.printers;
  const QString text = value.toString();
  // Closing an editor without a change counts as success but emits nothing, so the page does not
  // take it for an edit.
  if (field == text) return true;
  field = text;
  // Row numbers stay the same here, so only this row's mark goes and the others still fit.
  _problems.remove(index.row());
  emit dataChanged(index, index.siblingAtColumn(ColumnCount - 1));
  emit edited();
  return true;
}

Qt::ItemFlags GroupsModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.isValid() && _editable) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant GroupsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section == NameColumn) return tr("Group");
  if (section == PrintersColumn) return tr("Printers");
  return {};
}

void GroupsModel::setRows(const QList<GroupRow>& rows) {
  beginResetModel();
  _rows = rows;
  _problems.clear();
  endResetModel();
}

void GroupsModel::insertEntry(int row, const GroupRow& entry) {
  // Clamped to the list: with 2 rows, 5 appends and -1 inserts at the top.
  row = std::clamp(row, 0, static_cast<int>(_rows.size()));
  beginInsertRows({}, row, row);
  _rows.insert(row, entry);
  endInsertRows();
  // After the insertion the old row numbers would mark the wrong groups.
  setProblems({});
}

void GroupsModel::removeEntry(int row) {
  if (row < 0 || row >= _rows.size()) return;
  beginRemoveRows({}, row, row);
  _rows.removeAt(row);
  endRemoveRows();
  setProblems({});
}

void GroupsModel::setEditable(bool editable) { _editable = editable; }

void GroupsModel::setProblems(const QHash<int, QString>& problems) {
  // Skips the repaint when there were no marks and there are none now.
  if (problems.isEmpty() && _problems.isEmpty()) return;
  _problems = problems;
  if (!_rows.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

}  // namespace zepprtoptions
