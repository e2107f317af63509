/*
 * A modal-style frame around one settings page: it adds OK, Apply and Cancel and leaves reading,
 * checking and saving to the page. The buttons call into the page, and the page's changesChanged
 * signal comes back to updateButtons, which enables them. The window is built empty, so load has
 * to succeed before OK can be used. Opening at the page's size takes two steps, a flag set in
 * setVisible and used up in showEvent.
 */
#include "PrinterOptionsDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "PrinterOptionsPage.h"

namespace zepprtoptions {

PrinterOptionsDialog::PrinterOptionsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("printerOptionsDialog"));
  setWindowTitle(tr("Printer options"));
  _page = new PrinterOptionsPage(this);
  _buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
  QPushButton* ok = _buttons->button(QDialogButtonBox::Ok);
  ok->setText(tr("OK"));
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setAccessibleName(tr("OK"));
  ok->setAccessibleDescription(tr("Saves the changes and closes the window (Return)"));
  ok->setDefault(true);
  QPushButton* apply = _buttons->button(QDialogButtonBox::Apply);
  apply->setText(tr("A&pply"));
  apply->setObjectName(QStringLiteral("applyButton"));
  apply->setAccessibleName(tr("Apply"));
  apply->setAccessibleDescription(tr("Saves the changes and keeps the window open"));
  QPushButton* cancel = _buttons->button(QDialogButtonBox::Cancel);
  cancel->setText(tr("Cancel"));
  cancel->setObjectName(QStringLiteral("cancelButton"));
  cancel->setAccessibleName(tr("Cancel"));
  cancel->setAccessibleDescription(tr("Drops every change and closes the window (Escape)"));
  connect(_buttons, &QDialogButtonBox::accepted, this, &PrinterOptionsDialog::accept);
  connect(_buttons, &QDialogButtonBox::rejected, this, &PrinterOptionsDialog::reject);
  // The result of apply is dropped here: the window stays open whether or not the save worked, and
  // the page shows the error itself.
  connect(apply, &QPushButton::clicked, _page, &PrinterOptionsPage::apply);
  connect(_page, &PrinterOptionsPage::changesChanged, this, &PrinterOptionsDialog::updateButtons);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(_page, 1);
  layout->addWidget(_buttons);
  updateButtons();
}

bool PrinterOptionsDialog::load(const QString& componentPath) {
  const bool loaded = _page->load(componentPath);
  if (loaded && _page->administrationMode()) {
    setWindowTitle(tr("Printer options: administration"));
  }
  updateButtons();
  return loaded;
}

// Closes only when the page reports success. With nothing pending, apply returns true without
// writing, so OK then simply closes.
void PrinterOptionsDialog::accept() {
  if (_page->apply()) QDialog::accept();
}

// QDialog also routes Escape and the window's close button through here, so the page is rolled
// back on those paths too.
void PrinterOptionsDialog::reject() {
  _page->cancel();
  QDialog::reject();
}

// Adds up page, margins, spacing and button row, then caps the sum at nine tenths of the usable
// screen: on 1000 pixels of height, at most 900.
QSize PrinterOptionsDialog::sizeHint() const {
  QSize size = _page->sizeHint().grownBy(layout()->contentsMargins());
  size.rheight() += layout()->spacing() + _buttons->sizeHint().height();
  size = size.expandedTo(QDialog::sizeHint());
  if (const QScreen* shown = screen()) {
    size = size.boundedTo(shown->availableGeometry().size() * 0.9);
  }
  return size;
}

void PrinterOptionsDialog::setVisible(bool visible) {
  // Worked out before the base call, which delivers the show event and makes isVisible true.
  // WA_Resized is set once a size was given explicitly, so that size is kept on later shows.
  _openAtPageSize = visible && !isVisible() && !testAttribute(Qt::WA_Resized);
  QDialog::setVisible(visible);
}

void PrinterOptionsDialog::showEvent(QShowEvent* event) {
  // Sized once its widgets are shown (they measure otherwise before), and
  // before the dialog centres itself.
  if (_openAtPageSize && !event->spontaneous()) {
    _openAtPageSize = false;
    layout()->activate();
    resize(sizeHint());
  }
  QDialog::showEvent(event);
}

void PrinterOptionsDialog::updateButtons() {
  _buttons->button(QDialogButtonBox::Ok)->setEnabled(_page->isLoaded());
  _buttons->button(QDialogButtonBox::Apply)->setEnabled(_page->hasChanges());
}

}  // namespace zepprtoptions
