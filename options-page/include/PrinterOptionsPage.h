// PrinterOptionsPage: the printer settings as a page of an application's
// options dialog.
//
// The page loads the printer settings component as a framework application
// does (by its library name, through the dictionary) and shows the four
// settings: the printer directories, the new printer directory, the driver
// configuration path and the printer groups, each with where its value
// comes from, a padlock and the reason when a more authoritative
// administration level locks it, and Reset where the user's own value can
// be dropped. Edits stay on the page until apply() saves them; cancel()
// drops them. In administration mode (ZEPSettingAdministrationMode=1) the
// page edits the first administration level, with a lock box per setting,
// and apply() publishes it.
//
// While the page is open, a change saved by another process or published by
// a level shows at once in every setting the user has not edited; an edited
// setting keeps the edit and says that its stored value changed.
//
//   PrinterOptionsPage page;
//   if (!page.load()) ...;        // page.loadError() says why
//   dialog.addPage(&page);
//   ... on OK: if (page.apply()) dialog.accept();  // else the page shows why
//   ... on Cancel: page.cancel();
//
// The environment the settings read (ZEPUserSettingPath,
// ZEPReferenceSettingPath, ZEPSettingAdministrationMode) must be set before
// the first page loads: the repository reads it once per process.
// Everything runs on the thread of the widgets.
#ifndef ZEPPRTOPTIONS_PRINTER_OPTIONS_PAGE_H
#define ZEPPRTOPTIONS_PRINTER_OPTIONS_PAGE_H

#include <QString>
#include <QWidget>
#include <memory>

namespace zepprtoptions {

class PrinterOptionsPage : public QWidget {
  Q_OBJECT

 public:
  explicit PrinterOptionsPage(QWidget* parent = nullptr);
  ~PrinterOptionsPage() override;

  // Loads the component (from `componentPath`, or by its library name when
  // empty) and shows the settings. On failure the page shows why, holds no
  // setting, and returns false.
  bool load(const QString& componentPath = {});
  bool isLoaded() const;
  QString loadError() const;
  bool administrationMode() const;

  // Whether the page holds a change that apply() would save.
  bool hasChanges() const;
  // Checks the page's input, writes the changes and saves them (Commit(1)).
  // True when saved, or when there was nothing to save. On failure nothing
  // is saved, the edits stay on the page, and the page shows what happened
  // and what to do (errorText()).
  bool apply();
  // Drops every change (Rollback) and shows what is stored.
  void cancel();
  // What the page shows as the last failure; empty when none.
  QString errorText() const;

  // The size that shows every setting without scrolling; the page scrolls
  // in anything smaller.
  QSize sizeHint() const override;

 signals:
  // hasChanges() may have changed.
  void changesChanged(bool hasChanges);

 private:
  class Private;
  std::unique_ptr<Private> d;
};

}  // namespace zepprtoptions

#endif
