#include "ui/testing/FileDialogScript.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>

namespace ui::testing {

FileDialogScript::FileDialogScript(QList<Step> steps) : steps_(std::move(steps)) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start(5);
}

void FileDialogScript::poll() {
  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (!dialog || !dialog->isVisible()) {
    current_ = nullptr; // a dialog shown again later is a new one
    return;
  }
  if (dialog == current_) return;
  current_ = dialog;
  const int step = seen_++;
  if (step < steps_.size()) steps_[step](*dialog);
  // A step that left its dialog open (a choice the dialog refused) would hang the test.
  if (dialog->isVisible()) cancel(*dialog);
}

void FileDialogScript::choose(QFileDialog& dialog, const QString& path) {
  // selectFile() moves to the path's folder and clears the selection, but leaves the
  // name field alone while it has the focus: the name is typed in, as a user would.
  dialog.selectFile(path);
  if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    name->setText(QFileInfo(path).fileName());
  confirm(dialog);
}

// accept() and reject() are protected in QFileDialog; through QDialog they are the
// dialog's own (overridden) slots.
void FileDialogScript::confirm(QFileDialog& dialog) {
  static_cast<QDialog&>(dialog).accept();
}

void FileDialogScript::cancel(QFileDialog& dialog) {
  static_cast<QDialog&>(dialog).reject();
}

} // namespace ui::testing
