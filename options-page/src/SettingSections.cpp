/*
 * Builds the editors of the printer settings and carries values between them and the page.
 * MakeSection picks the editor class; setValue fills its model or text field, value reads the
 * content back, and user changes go out as `edited`. check puts the problems into words, marks the
 * rows or the field and returns whether there were none; the next edit takes the words away again.
 * The list editors keep their rows in a Qt model shown by a table, and updateButtons derives the
 * buttons from the current row and `_editable`. Handlers emit `edited` last, so a listener that
 * calls value gets the new content.
 */
#include "SettingSections.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

#include "DirectoryEntryDialog.h"
#include "InputCheck.h"
#include "SettingNames.h"
#include "SettingTexts.h"
#include "VariableMeaning.h"

namespace zepprtoptions {
namespace {

// The problems of the first rows, one a line, then how many more.
QString ListProblems(const QStringList& lines) {
  // With five problem lines, the first three are shown and the fourth line reads "…and 2 more.";
  // with three or fewer nothing is added.
  constexpr int kShown = 3;
  QStringList shown = lines.mid(0, kShown);
  if (lines.size() > kShown) {
    shown.append(QCoreApplication::translate("zepprtoptions::SettingSections", "…and %n more.",
                                             nullptr, static_cast<int>(lines.size() - kShown)));
  }
  // An empty list joins to an empty string, which is how check clears the words when it finds no
  // problem.
  return shown.join(QLatin1Char('\n'));
}

QPushButton* Button(const QString& text, const QString& objectName, const QString& accessibleName,
                    const QString& description, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  // Inside a dialog Qt makes push buttons auto-default, so Enter could press one of these in place
  // of the dialog's own default button.
  button->setAutoDefault(false);
  button->setAccessibleName(accessibleName);
  button->setAccessibleDescription(description);
  return button;
}

// Sets up what both list editors share. The view does not take ownership of the model, so the
// callers give the model the section as its parent.
QTableView* Table(QAbstractItemModel* model, const QString& objectName, QWidget* parent) {
  auto* table = new QTableView(parent);
  table->setObjectName(objectName);
  // Setting the model also gives the view its selection model, so the constructors can connect to
  // selectionModel() only after this function has run.
  table->setModel(model);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab has to leave the table for the next control; with key navigation on, it would step from
  // cell to cell and hold keyboard users inside.
  table->setTabKeyNavigation(false);
  table->setWordWrap(false);
  table->verticalHeader()->hide();
  // Rows of one height need no measuring: a long list opens at once.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Columns sized to their contents measure at most about 50 rows, so a long list does not slow
  // the layout; a wider text further down may be elided.
  table->horizontalHeader()->setResizeContentsPrecision(50);
  // Six text lines at least: with a font height of 16 pixels the table never gets lower than 96.
  table->setMinimumHeight(table->fontMetrics().height() * 6);
  return table;
}

// The printer directories' state words: the first is a protected entry's.
const ZEPPrtListKind& DirectoriesList() {
  return *zepprtadmin::ListKindOf(SettingId::PrinterDirectories);
}

// An empty style sheet gives the field its normal look back. The border only supplements the words
// set by showProblem and describe, since colour alone does not reach every user.
void MarkField(QWidget* field, bool bad) {
  field->setStyleSheet(bad ? QStringLiteral("QLineEdit { border: 2px solid #c00000; }")
                           : QString());
}

}  // namespace

// --- printer directories ------------------------------------------------------------------

DirectoriesSection::DirectoriesSection(QWidget* parent)
    : SettingSection(SettingId::PrinterDirectories,
                     {tr("&Reset"), tr("&Lock this setting for all users")}, parent) {
  _model = new DirectoriesModel(this);
  _table = Table(_model, QStringLiteral("directoriesTable"), this);
  _table->setAccessibleName(tr("Printer directories"));
  _table->setAccessibleDescription(
      tr("The directories in which printer definitions are looked up, in this order, each "
         "protected or free"));
  QHeaderView* header = _table->horizontalHeader();
  header->setSectionResizeMode(DirectoriesModel::DirectoryColumn, QHeaderView::Stretch);
  header->setSectionResizeMode(DirectoriesModel::ProtectionColumn, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(DirectoriesModel::MeaningColumn, QHeaderView::Stretch);

  auto* label = new QLabel(tr("Printer &directories, in search order:"), this);
  label->setBuddy(_table);

  _add = Button(tr("&Add…"), QStringLiteral("directoriesAdd"), tr("Add a printer directory"),
                tr("Adds a directory after the selected one"), this);
  _edit = Button(tr("Ed&it…"), QStringLiteral("directoriesEdit"), tr("Edit the printer directory"),
                 tr("Changes the selected directory or its protection"), this);
  _remove = Button(tr("Re&move"), QStringLiteral("directoriesRemove"),
                   tr("Remove the printer directory"), tr("Removes the selected directory"), this);
  _up = Button(tr("Move &up"), QStringLiteral("directoriesUp"), tr("Move the directory up"),
               tr("Looks the selected directory up one place earlier"), this);
  _down = Button(tr("Move dow&n"), QStringLiteral("directoriesDown"), tr("Move the directory down"),
                 tr("Looks the selected directory up one place later"), this);
  connect(_add, &QPushButton::clicked, this, &DirectoriesSection::addEntry);
  connect(_edit, &QPushButton::clicked, this, &DirectoriesSection::editEntry);
  connect(_remove, &QPushButton::clicked, this, &DirectoriesSection::removeEntry);
  connect(_up, &QPushButton::clicked, this, [this] { moveEntry(-1); });
  connect(_down, &QPushButton::clicked, this, [this] { moveEntry(+1); });
  // The table stays enabled when the setting is locked, so a double click still arrives here and
  // must be stopped by `_editable`; the buttons are disabled instead.
  connect(_table, &QTableView::doubleClicked, this, [this] {
    if (_editable) editEntry();
  });
  // Edit, Remove and the move buttons depend on the current row, so they are refreshed when it
  // changes, and also after a model reset, which leaves the view without a current row.
  connect(_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &DirectoriesSection::updateButtons);
  connect(_model, &QAbstractItemModel::modelReset, this, &DirectoriesSection::updateButtons);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {_add, _edit, _remove, _up, _down}) buttons->addWidget(button);
  buttons->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addWidget(_table, 1);
  row->addLayout(buttons);
  editorLayout()->addWidget(label);
  editorLayout()->addLayout(row);
  orderTabsAfter(_down);
  // No signal has fired yet, so the first state is set by hand: with no current row, only Add is
  // enabled.
  updateButtons();
}

// Turns the rows back into stored entries: the directory first, then the state word, index 0 for a
// protected entry and index 1 for a free one. The row order is kept, as it is the search order.
SettingValue DirectoriesSection::value() const {
  const ZEPPrtListKind& list = DirectoriesList();
  SettingValue value;
  value.entries.reserve(static_cast<std::size_t>(_model->rows().size()));
  for (const DirectoryRow& row : _model->rows()) {
    value.entries.push_back(
        {row.directory.toStdString(), row.protect ? list.stateWords[0] : list.stateWords[1]});
  }
  return value;
}

// Replaces all rows. Only an exact match with state word 0 makes an entry protected; any other
// word shows as free. No `edited` is emitted here, since the page and not the user sets the value.
void DirectoriesSection::setValue(const SettingValue& value) {
  const ZEPPrtListKind& list = DirectoriesList();
  QList<DirectoryRow> rows;
  rows.reserve(static_cast<qsizetype>(value.entries.size()));
  for (const ListEntry& entry : value.entries) {
    rows.append({QString::fromStdString(entry.first), entry.second == list.stateWords[0]});
  }
  // The current row is read before the rows are replaced and selected again if it still exists, so
  // a refresh keeps the user's place. With row 4 current and only three new rows, nothing is
  // reselected.
  const int current = currentRow();
  _model->setRows(rows);
  if (current >= 0 && current < _model->rowCount()) selectRow(current);
  showProblem({});
}

// Collects every problem before showing any. `problems` is keyed by the zero-based row for the
// model to mark, while `lines` holds the same texts for the words below the editor, where entries
// are counted from 1: row 0 is "Entry 1".
bool DirectoriesSection::check() {
  QHash<int, QString> problems;
  QStringList lines;
  const QString count = EntryCountProblem(_model->rows().size());
  // A wrong entry count belongs to no row, so it goes into `lines` alone and comes first. That is
  // why the result is taken from `lines` and not from `problems`.
  if (!count.isEmpty()) lines.append(tr("The list %1.").arg(count));
  for (int i = 0; i < _model->rows().size(); ++i) {
    const QString problem = DirectoryProblem(_model->rows().at(i).directory);
    if (problem.isEmpty()) continue;
    const QString line = tr("Entry %1 %2.").arg(i + 1).arg(problem);
    problems.insert(i, line);
    lines.append(line);
  }
  _model->setProblems(problems);
  showProblem(ListProblems(lines));
  if (!problems.isEmpty()) selectRow(problems.keys().first());
  return lines.isEmpty();
}

void DirectoriesSection::clearProblems() {
  _model->setProblems({});
  showProblem({});
}

void DirectoriesSection::setEditable(bool editable) {
  // The table stays reachable, read-only, so that a locked list can still
  // be looked through.
  _editable = editable;
  updateButtons();
}

// Gives -1 when no row is current, as in an empty list; the callers test for it before they use
// the row.
int DirectoriesSection::currentRow() const {
  const QModelIndex current = _table->selectionModel()->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void DirectoriesSection::selectRow(int row) {
  const QModelIndex index = _model->index(row, 0);
  // Sets the current index and the selection in one step, so the highlighted row is also the one
  // currentRow gives. A change of row reaches updateButtons through currentRowChanged.
  _table->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  _table->scrollTo(index);
}

// With three rows and row 2 current, Move up is enabled and Move down is not, because 2 + 1 < 3 is
// false. A row of -1 leaves only Add. Call it too when the row count changes but the current row
// does not.
void DirectoriesSection::updateButtons() {
  const int row = currentRow();
  const int count = _model->rowCount();
  _add->setEnabled(_editable);
  _edit->setEnabled(_editable && row >= 0);
  _remove->setEnabled(_editable && row >= 0);
  _up->setEnabled(_editable && row > 0);
  _down->setEnabled(_editable && row >= 0 && row + 1 < count);
}

// The dialog opens without blocking: this method returns at once, and the list changes only if the
// dialog is accepted. Cancelling leaves everything as it was.
void DirectoriesSection::addEntry() {
  auto* dialog = new DirectoryEntryDialog(tr("Add a printer directory"), {}, this);
  // The dialog frees itself once closed, so its entry may be read only inside the accepted
  // handler, while it still exists.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    // The place is worked out on acceptance, not on opening. With row 1 of four current the new
    // entry becomes row 2; with no current row it goes to the end, at row 4.
    const int at = currentRow() >= 0 ? currentRow() + 1 : _model->rowCount();
    _model->insertEntry(at, dialog->entry());
    selectRow(at);
    showProblem({});
    emit edited();
  });
  dialog->open();
}

// Hands a copy of the current row's content to a non-blocking dialog and remembers the row number
// for the accepted handler.
void DirectoriesSection::editEntry() {
  const int row = currentRow();
  if (row < 0) return;
  auto* dialog =
      new DirectoryEntryDialog(tr("Edit the printer directory"), _model->rows().at(row), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog, row] {
    // The page may have called setValue with a shorter list while the dialog was open; the
    // remembered row must still exist before it is read.
    if (row >= _model->rowCount()) return;
    // Accepting without a change is no edit, so the page is not told of one.
    if (_model->rows().at(row) == dialog->entry()) return;
    _model->replaceEntry(row, dialog->entry());
    showProblem({});
    emit edited();
  });
  dialog->open();
}

void DirectoriesSection::removeEntry() {
  const int row = currentRow();
  if (row < 0) return;
  _model->removeEntry(row);
  // Keeps the selection at the same place, so the following entry becomes current. After removing
  // row 2 of three, min(2, 1) selects row 1, the new last one. An emptied list has nothing to
  // select.
  if (_model->rowCount() > 0) selectRow(std::min(row, _model->rowCount() - 1));
  // Needed even after selectRow: an emptied list never gets there, and the shorter count can
  // change Move down while the current row number stays the same.
  updateButtons();
  showProblem({});
  emit edited();
}

// `by` is -1 for up and +1 for down. The place in the list is the search order, so a move changes
// the setting's value.
void DirectoriesSection::moveEntry(int by) {
  const int row = currentRow();
  const int to = row + by;
  // The row needs its own test: with no current row, -1 + 1 gives 0, which would pass the two
  // bounds on `to`.
  if (row < 0 || to < 0 || to >= _model->rowCount()) return;
  _model->moveEntry(row, by);
  // The selection follows the moved entry, so pressing the button again carries the same one
  // further.
  selectRow(to);
  showProblem({});
  emit edited();
}

// --- the two paths ----------------------------------------------------------------------------

PathSection::PathWords PathSection::WordsOf(SettingId setting) {
  // All sections share one page, so each path setting has its own mnemonic letters: Reset uses E
  // for one and S for the other. Keep letters distinct across the sections, because Qt only cycles
  // the focus between controls that share one instead of pressing them.
  switch (setting) {
    case SettingId::NewPrinterDirectory:
      return {{tr("R&eset"), tr("Loc&k this setting for all users")},
              tr("The directory in which new printers are created; ${NAME} stands for an "
                 "environment variable"),
              tr("New printer director&y:"),
              tr("&Browse…"),
              tr("Browse for the new printer directory")};
    case SettingId::DriverConfigurationPath:
      return {{tr("Re&set"), tr("Lo&ck this setting for all users")},
              tr("The printer driver configuration file; ${NAME} stands for an environment "
                 "variable"),
              tr("Driver con&figuration file:"),
              tr("Bro&wse…"),
              tr("Browse for the driver configuration file")};
    case SettingId::PrinterDirectories:
    case SettingId::PrinterGroups:
      break;
  }
  // Reached only for settings that are not paths, which have no words here.
  return {};
}

// Delegates so that the words are looked up once and are at hand for the base class, which needs
// its Reset and lock texts before any member is set up.
PathSection::PathSection(SettingId setting, QWidget* parent)
    : PathSection(setting, WordsOf(setting), parent) {}

// `setting` must be of the path kind: std::get throws std::bad_variant_access for any other. The
// static_asserts before MakeSection check this for both path settings at compile time.
PathSection::PathSection(SettingId setting, const PathWords& words, QWidget* parent)
    : SettingSection(setting, words.section, parent),
      _target(std::get<ZEPPrtPathKind>(ZEPPrtSetting(setting).kind).target) {
  const QString name = QString::fromLatin1(ZEPPrtSetting(setting).shortName);
  _field = new QLineEdit(this);
  _field->setObjectName(name + QStringLiteral("Field"));
  _field->setAccessibleName(SettingTitle(setting));
  _description = words.description;
  _field->setAccessibleDescription(_description);
  _field->setPlaceholderText(tr("Empty: the default applies"));
  _field->setClearButtonEnabled(true);
  // Every change but the page's own counts as an edit: typing, and the
  // text an assistive technology sets through the accessibility interface.
  connect(_field, &QLineEdit::textChanged, this, [this] {
    // setText emits textChanged synchronously, so without this test showing a stored value would
    // be reported as the user's edit.
    if (_showingValue) return;
    showMeaning();
    clearProblems();
    emit edited();
  });

  auto* label = new QLabel(words.label, this);
  label->setBuddy(_field);
  _browse = Button(words.browse, name + QStringLiteral("Browse"), words.browseName,
                   tr("Chooses it in a file dialog"), this);
  connect(_browse, &QPushButton::clicked, this, &PathSection::browse);

  _meaning = new QLabel(this);
  _meaning->setObjectName(name + QStringLiteral("Meaning"));
  _meaning->setWordWrap(true);
  // Plain text keeps a path that contains characters such as < or & from being read as markup.
  _meaning->setTextFormat(Qt::PlainText);
  _meaning->setTextInteractionFlags(Qt::TextSelectableByMouse);
  _meaning->setAccessibleName(tr("%1 on this machine").arg(SettingTitle(setting)));
  _meaning->hide();

  auto* row = new QHBoxLayout;
  row->addWidget(_field, 1);
  row->addWidget(_browse);
  editorLayout()->addWidget(label);
  editorLayout()->addLayout(row);
  editorLayout()->addWidget(_meaning);
  orderTabsAfter(_browse);
}

SettingValue PathSection::value() const {
  SettingValue value;
  value.path = _field->text().toStdString();
  return value;
}

void PathSection::setValue(const SettingValue& value) {
  // Raised for the whole method and put back on every way out, so the textChanged handler stays
  // quiet while the text is replaced.
  const QScopedValueRollback showing(_showingValue, true);
  _field->setText(QString::fromStdString(value.path));
  _field->setCursorPosition(0);
  // Done here directly because the handler is held back, and because setText emits nothing when
  // the text is the same.
  showMeaning();
  clearProblems();
}

// Shows a problem in three places: the words below the editor, the field's accessible description
// and its border. clearProblems takes back the same three, so keep the two methods in step.
bool PathSection::check() {
  const QString problem = StorableTextProblem(_field->text());
  if (problem.isEmpty()) {
    clearProblems();
    return true;
  }
  const QString text = tr("The %1 %2.").arg(SettingTitle(setting()).toLower(), problem);
  showProblem(text);
  describe(_field, _description, text);
  MarkField(_field, true);
  return false;
}

void PathSection::clearProblems() {
  showProblem({});
  describe(_field, _description, {});
  MarkField(_field, false);
}

void PathSection::setEditable(bool editable) {
  _field->setReadOnly(!editable);
  _field->setEnabled(editable);
  _browse->setEnabled(editable);
}

// Starts the dialog at the field's path, with variables expanded first, since a file dialog does
// not resolve ${NAME}.
void PathSection::browse() {
  const VariableMeaning meaning = MeaningOnThisMachine(_field->text());
  const QString start = meaning.hasVariables ? meaning.expanded : _field->text();
  QString chosen;
  switch (_target) {
    case ZEPPrtPathTarget::Directory:
      chosen = QFileDialog::getExistingDirectory(this, SettingTitle(setting()), start);
      break;
    case ZEPPrtPathTarget::File:
      chosen = QFileDialog::getOpenFileName(this, SettingTitle(setting()), start);
      break;
  }
  // A cancelled dialog returns an empty string, which must not wipe the field. A chosen path goes
  // through textChanged like typing, so the meaning, the problems and `edited` need no handling
  // here.
  if (!chosen.isEmpty()) _field->setText(chosen);
}

void PathSection::showMeaning() {
  const QString meaning = DescribeMeaning(MeaningOnThisMachine(_field->text()));
  _meaning->setText(meaning.isEmpty() ? QString() : tr("On this machine: %1").arg(meaning));
  _meaning->setAccessibleDescription(_meaning->text());
  // The label takes up no room while there is nothing to say about the text.
  _meaning->setVisible(!meaning.isEmpty());
}

// --- printer groups -------------------------------------------------------------------------

GroupsSection::GroupsSection(QWidget* parent)
    : SettingSection(SettingId::PrinterGroups,
                     {tr("Rese&t"), tr("Lock t&his setting for all users")}, parent) {
  _model = new GroupsModel(this);
  _table = Table(_model, QStringLiteral("groupsTable"), this);
  _table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  _table->setAccessibleName(tr("Printer groups"));
  _table->setAccessibleDescription(
      tr("Named groups of printers: a group's name and the printers it holds, edited in place "
         "(F2 edits the selected cell)"));
  _table->horizontalHeader()->setSectionResizeMode(GroupsModel::NameColumn,
                                                   QHeaderView::ResizeToContents);
  _table->horizontalHeader()->setSectionResizeMode(GroupsModel::PrintersColumn,
                                                   QHeaderView::Stretch);

  auto* label = new QLabel(tr("Printer &groups:"), this);
  label->setBuddy(_table);
  _add = Button(tr("Add gr&oup"), QStringLiteral("groupsAdd"), tr("Add a printer group"),
                tr("Adds a group after the selected one and starts editing its name"), this);
  _remove = Button(tr("Remo&ve group"), QStringLiteral("groupsRemove"),
                   tr("Remove the printer group"), tr("Removes the selected group"), this);
  connect(_add, &QPushButton::clicked, this, &GroupsSection::addGroup);
  connect(_remove, &QPushButton::clicked, this, &GroupsSection::removeGroup);
  // Cells edited in place change the model without passing through a method of this section, so
  // the model's own signal is forwarded.
  connect(_model, &GroupsModel::edited, this, [this] {
    showProblem({});
    emit edited();
  });
  connect(_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &GroupsSection::updateButtons);
  connect(_model, &QAbstractItemModel::modelReset, this, &GroupsSection::updateButtons);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(_add);
  buttons->addWidget(_remove);
  buttons->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addWidget(_table, 1);
  row->addLayout(buttons);
  editorLayout()->addWidget(label);
  editorLayout()->addLayout(row);
  orderTabsAfter(_remove);
  updateButtons();
}

SettingValue GroupsSection::value() const {
  SettingValue value;
  value.entries.reserve(static_cast<std::size_t>(_model->rows().size()));
  for (const GroupRow& row : _model->rows()) {
    value.entries.push_back({row.name.toStdString(), row.printers.toStdString()});
  }
  return value;
}

void GroupsSection::setValue(const SettingValue& value) {
  QList<GroupRow> rows;
  rows.reserve(static_cast<qsizetype>(value.entries.size()));
  for (const ListEntry& entry : value.entries) {
    rows.append({QString::fromStdString(entry.first), QString::fromStdString(entry.second)});
  }
  _model->setRows(rows);
  showProblem({});
}

// Works like the directories' check, but a group has two texts to test and gets one line at most:
// the printers are looked at only when the name has no problem.
bool GroupsSection::check() {
  QHash<int, QString> problems;
  QStringList lines;
  const QString count = EntryCountProblem(_model->rows().size());
  if (!count.isEmpty()) lines.append(tr("The list %1.").arg(count));
  for (int i = 0; i < _model->rows().size(); ++i) {
    const GroupRow& row = _model->rows().at(i);
    QString problem = GroupNameProblem(row.name);
    QString line;
    if (!problem.isEmpty()) {
      line = tr("Group %1 %2.").arg(i + 1).arg(problem);
    } else if (!(problem = StorableTextProblem(row.printers)).isEmpty()) {
      // The two-argument arg fills both places in one pass, so a group name that itself contains
      // "%3" is shown as it is.
      line = tr("The printers of group %1 (%2) %3.").arg(i + 1).arg(row.name, problem);
    } else {
      continue;
    }
    problems.insert(i, line);
    lines.append(line);
  }
  _model->setProblems(problems);
  showProblem(ListProblems(lines));
  if (!problems.isEmpty()) {
    const QModelIndex index = _model->index(problems.keys().first(), GroupsModel::NameColumn);
    _table->setCurrentIndex(index);
    _table->scrollTo(index);
  }
  return lines.isEmpty();
}

void GroupsSection::clearProblems() {
  _model->setProblems({});
  showProblem({});
}

void GroupsSection::setEditable(bool editable) {
  _editable = editable;
  // Editing happens in the cells, so the model has to be told as well; disabling the buttons alone
  // would not stop it.
  _model->setEditable(editable);
  updateButtons();
}

void GroupsSection::updateButtons() {
  const QModelIndex current = _table->selectionModel()->currentIndex();
  _add->setEnabled(_editable);
  _remove->setEnabled(_editable && current.isValid());
}

// Inserts an empty group after the current one, or at the end, and opens its name cell. The group
// counts as an edit at once, before a name is typed.
void GroupsSection::addGroup() {
  const QModelIndex current = _table->selectionModel()->currentIndex();
  const int at = current.isValid() ? current.row() + 1 : _model->rowCount();
  _model->insertEntry(at, {});
  const QModelIndex name = _model->index(at, GroupsModel::NameColumn);
  // The cell is made current and scrolled into view before edit opens its editor there, and the
  // table takes the focus back from the button.
  _table->setCurrentIndex(name);
  _table->scrollTo(name);
  _table->setFocus();
  _table->edit(name);
  showProblem({});
  emit edited();
}

void GroupsSection::removeGroup() {
  const QModelIndex current = _table->selectionModel()->currentIndex();
  if (!current.isValid()) return;
  const int row = current.row();
  _model->removeEntry(row);
  if (_model->rowCount() > 0) {
    // Removing the last of three groups leaves two, and min(2, 1) makes row 1 current; removing an
    // earlier one makes the following group current.
    _table->setCurrentIndex(_model->index(std::min(row, _model->rowCount() - 1), 0));
  }
  updateButtons();
  showProblem({});
  emit edited();
}

// Each setting's editor is the one of its kind in the component's table.
template <class Kind>
constexpr bool IsOfKind(SettingId setting) {
  return std::holds_alternative<Kind>(ZEPPrtSetting(setting).kind);
}
// These tie the choice of class in MakeSection to the component's table: a setting that changes
// its kind stops the build here instead of failing when its section is created.
static_assert(IsOfKind<ZEPPrtListKind>(SettingId::PrinterDirectories));
static_assert(IsOfKind<ZEPPrtPathKind>(SettingId::NewPrinterDirectory) &&
              IsOfKind<ZEPPrtPathKind>(SettingId::DriverConfigurationPath));
static_assert(IsOfKind<ZEPPrtListKind>(SettingId::PrinterGroups));

// Returns null for a value outside the enumerators. The switch has no default, so a compiler that
// checks enum switches can report a newly added setting.
SettingSection* MakeSection(SettingId setting, QWidget* parent) {
  SettingSection* section = nullptr;
  switch (setting) {
    case SettingId::PrinterDirectories:
      section = new DirectoriesSection(parent);
      break;
    case SettingId::NewPrinterDirectory:
    case SettingId::DriverConfigurationPath:
      section = new PathSection(setting, parent);
      break;
    case SettingId::PrinterGroups:
      section = new GroupsSection(parent);
      break;
  }
  return section;
}

}  // namespace zepprtoptions
