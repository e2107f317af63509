// PrinterOptionsDialog: the printer options page in a dialog of its own,
// with OK (save and close), Apply (save and stay) and Cancel (drop every
// change and close). Return presses OK, Escape Cancel; closing the window
// cancels too.
#ifndef ZEPPRTOPTIONS_PRINTER_OPTIONS_DIALOG_H
#define ZEPPRTOPTIONS_PRINTER_OPTIONS_DIALOG_H

#include <QDialog>

class QDialogButtonBox;

namespace zepprtoptions {

class PrinterOptionsPage;

class PrinterOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PrinterOptionsDialog(QWidget* parent = nullptr);

  // Loads the page (PrinterOptionsPage::load); OK and Apply are offered
  // only when it loaded.
  bool load(const QString& componentPath = {});
  PrinterOptionsPage* page() const { return _page; }

  // OK: saves; closes only when the save succeeded.
  void accept() override;
  // Cancel, Escape, closing the window: drops every change.
  void reject() override;

  // The page whole, within most of the screen.
  QSize sizeHint() const override;
  // A dialog shown without a size given to it opens at sizeHint(), where
  // Qt would open any window at two thirds of the screen at most, and the
  // page would scroll on a screen with room for all of it.
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void updateButtons();

  PrinterOptionsPage* _page;
  QDialogButtonBox* _buttons;
  bool _openAtPageSize = false;  // shown without a size of its own
};

}  // namespace zepprtoptions

#endif
