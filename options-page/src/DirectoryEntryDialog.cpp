/*
 * Builds the form for one directory entry and hands the result back through entry(). OK passes
 * through accept(), which closes the dialog only when the directory passes its checks and
 * otherwise shows the problem and stays open. Browse merely fills in the text field, so a chosen
 * directory is checked in the same way as a typed one. The caller reads entry() after the dialog
 * has been accepted.
 */
#include "DirectoryEntryDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "InputCheck.h"

namespace zepprtoptions {

DirectoryEntryDialog::DirectoryEntryDialog(const QString& title, const DirectoryRow& entry,
                                           QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title);
  setObjectName(QStringLiteral("directoryEntryDialog"));

  _directory = new QLineEdit(entry.directory, this);
  _directory->setObjectName(QStringLiteral("entryDirectory"));
  _directory->setAccessibleName(tr("Directory"));
  _directory->setAccessibleDescription(
      tr("The directory in which printer definitions are looked up; ${NAME} stands for an "
         "environment variable"));
  auto* browse = new QPushButton(tr("&Browse…"), this);
  browse->setObjectName(QStringLiteral("entryBrowse"));
  browse->setAccessibleName(tr("Browse for the directory"));
  browse->setAccessibleDescription(tr("Chooses the directory in a file dialog"));
  // Otherwise Enter in the text field could press Browse instead of OK.
  browse->setAutoDefault(false);
  connect(browse, &QPushButton::clicked, this, &DirectoryEntryDialog::browse);
  auto* directoryRow = new QHBoxLayout;
  directoryRow->addWidget(_directory, 1);
  directoryRow->addWidget(browse);

  _protection = new QComboBox(this);
  _protection->setObjectName(QStringLiteral("entryProtection"));
  // The item's data carries the flag, so entry() does not depend on the translated text. The order
  // matters below: index 0 is Protect and index 1 is Free.
  _protection->addItem(DirectoriesModel::protectionText(true), true);
  _protection->addItem(DirectoriesModel::protectionText(false), false);
  _protection->setCurrentIndex(entry.protect ? 0 : 1);
  _protection->setAccessibleName(tr("Protection"));
  _protection->setAccessibleDescription(
      tr("Protect keeps the printer definitions in this directory from being changed; Free "
         "lets them be changed"));

  _problem = new QLabel(this);
  _problem->setObjectName(QStringLiteral("entryProblem"));
  _problem->setWordWrap(true);
  _problem->setStyleSheet(QStringLiteral("color: #a00000;"));
  _problem->setAccessibleName(tr("Problem"));
  // Hidden until accept() refuses something, so it takes no room in the layout before that.
  _problem->hide();

  auto* form = new QFormLayout;
  auto* directoryLabel = new QLabel(tr("&Directory:"), this);
  // The buddy makes the label's shortcut key move the focus to the field.
  directoryLabel->setBuddy(_directory);
  form->addRow(directoryLabel, directoryRow);
  auto* protectionLabel = new QLabel(tr("&Protection:"), this);
  protectionLabel->setBuddy(_protection);
  form->addRow(protectionLabel, _protection);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept() is virtual, so this connection reaches the override below and its checks.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(_problem);
  layout->addWidget(buttons);
  // Wide enough for about 50 average characters in the dialog's font, which follows the user's
  // font size.
  setMinimumWidth(fontMetrics().averageCharWidth() * 50);
  _directory->setFocus();
}

// The text is returned as typed: blanks around it are kept, since accept() trims only for its
// test.
DirectoryRow DirectoryEntryDialog::entry() const {
  return {_directory->text(), _protection->currentData().toBool()};
}

void DirectoryEntryDialog::accept() {
  const QString text = _directory->text();
  QString problem;
  if (text.trimmed().isEmpty()) {
    // Only an empty or blank text gets this message; the other checks are those shared with the
    // page.
    problem = tr("Type the directory: an entry without one cannot be saved.");
  } else if (const QString storable = StorableTextProblem(text); !storable.isEmpty()) {
    // The check returns the rest of a sentence, such as "holds a NUL character, …", so the subject
    // is put in front here.
    problem = tr("The directory %1.").arg(storable);
  }
  if (!problem.isEmpty()) {
    _problem->setText(problem);
    _problem->show();
    // The problem replaces the field's description, so a screen reader speaks it when the focus
    // comes back to the field.
    _directory->setAccessibleDescription(_problem->text());
    _directory->setStyleSheet(QStringLiteral("border: 2px solid #c00000;"));
    _directory->setFocus();
    // Returning without QDialog::accept() is what keeps the dialog open.
    return;
  }
  QDialog::accept();
}

void DirectoryEntryDialog::browse() {
  const QString chosen =
      QFileDialog::getExistingDirectory(this, tr("Printer directory"), _directory->text());
  // A cancelled file dialog returns an empty string, and the typed text then stays.
  if (!chosen.isEmpty()) _directory->setText(chosen);
}

}  // namespace zepprtoptions
