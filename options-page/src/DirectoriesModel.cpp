/*
 * Holds the printer directories as table rows and serves them to a view. Each change goes through
 * a method that updates the rows and their meanings together, tells the view, and then drops the
 * problem marks. Meanings are worked out when a row is set, not when it is painted, so data() only
 * looks them up. The two lists must stay equally long and in the same order, while the marks are
 * keyed by row number.
 */
#include "DirectoriesModel.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

#include "VariableMeaning.h"

namespace zepprtoptions {
namespace {

// Asked once per set row, so a later change of an environment variable shows only when the row is
// set again.
QString MeaningOf(const DirectoryRow& row) {
  return DescribeMeaning(MeaningOnThisMachine(row.directory));
}

}  // namespace

DirectoriesModel::DirectoriesModel(QObject* parent) : QAbstractTableModel(parent) {}

// Rows have no children: a valid parent gets 0, as Qt expects of a table.
int DirectoriesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int DirectoriesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QString DirectoriesModel::protectionText(bool protect) {
  return protect ? tr("Protect") : tr("Free");
}

QVariant DirectoriesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _rows.size()) return {};
  const DirectoryRow& row = _rows.at(index.row());
  // Looked up by row alone, so a problem marks every column of its row.
  const auto problem = _problems.constFind(index.row());
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == DirectoryColumn) return row.directory;
      if (index.column() == ProtectionColumn) return protectionText(row.protect);
      return _meanings.at(index.row());
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
      // A problem hides the explanation of the meaning until the mark is cleared.
      if (problem != _problems.constEnd()) return *problem;
      if (index.column() == MeaningColumn && !_meanings.at(index.row()).isEmpty()) {
        return tr("%1 means %2 on this machine").arg(row.directory, _meanings.at(index.row()));
      }
      return {};
    case Qt::BackgroundRole:
      if (problem != _problems.constEnd()) {
        // Background and text colour are both fixed, so the marked row does not depend on the
        // palette for its contrast.
        return QBrush(QColor(255, 205, 205));
      }
      return {};
    case Qt::ForegroundRole:
      if (problem != _problems.constEnd()) return QBrush(QColor(90, 0, 0));
      return {};
    default:
      return {};
  }
}

QVariant DirectoriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Rows count from 0 but are shown from 1.
  if (orientation == Qt::Vertical) return section + 1;
  switch (section) {
    case DirectoryColumn:
      return tr("Directory");
    case ProtectionColumn:
      return tr("Protection");
    case MeaningColumn:
      return tr("On this machine");
    default:
      return {};
  }
}

void DirectoriesModel::setRows(const QList<DirectoryRow>& rows) {
  beginResetModel();
  _rows = rows;
  _meanings.clear();
  _meanings.reserve(rows.size());
  for (const DirectoryRow& row : rows) _meanings.append(MeaningOf(row));
  // Cleared inside the reset, so the view never sees old marks on new rows.
  _problems.clear();
  endResetModel();
}

void DirectoriesModel::insertEntry(int row, const DirectoryRow& entry) {
  // Out of range positions are pulled in: with 3 rows, -1 inserts at the top and 9 appends.
  row = std::clamp(row, 0, static_cast<int>(_rows.size()));
  beginInsertRows({}, row, row);
  _rows.insert(row, entry);
  _meanings.insert(row, MeaningOf(entry));
  endInsertRows();
  // Called after endInsertRows(), because it may emit dataChanged, which must not happen while the
  // insertion is still open.
  entriesChanged();
}

void DirectoriesModel::replaceEntry(int row, const DirectoryRow& entry) {
  if (row < 0 || row >= _rows.size()) return;
  _rows[row] = entry;
  _meanings[row] = MeaningOf(entry);
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
  entriesChanged();
}

void DirectoriesModel::removeEntry(int row) {
  if (row < 0 || row >= _rows.size()) return;
  beginRemoveRows({}, row, row);
  _rows.removeAt(row);
  _meanings.removeAt(row);
  endRemoveRows();
  entriesChanged();
}

void DirectoriesModel::moveEntry(int from, int by) {
  const int to = from + by;
  // Moving the first row up or the last one down does nothing, and so does a move by 0. Qt must
  // not be told of a move that does not happen.
  if (from < 0 || from >= _rows.size() || to < 0 || to >= _rows.size() || by == 0) return;
  // beginMoveRows takes the row before which the moved one lands.
  beginMoveRows({}, from, from, {}, by > 0 ? to + 1 : to);
  _rows.move(from, to);
  _meanings.move(from, to);
  endMoveRows();
  entriesChanged();
}

void DirectoriesModel::setProblems(const QHash<int, QString>& problems) {
  // With no marks before or after there is nothing to repaint.
  if (problems.isEmpty() && _problems.isEmpty()) return;
  _problems = problems;
  if (!_rows.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void DirectoriesModel::entriesChanged() {
  // Marks name rows by number: once rows move they no longer apply.
  setProblems({});
}

}  // namespace zepprtoptions
