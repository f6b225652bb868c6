#pragma once
// For tests: answers the modal file dialogs that the code under test opens, in order.
//
// Make the script before the call that opens panels. While it lives, a timer on the
// running event loop (the nested loop of the modal run) looks for a file dialog that
// became the active modal widget and gives each new one to the next step, which reads
// its settings and settles it (choose(), cancel(), or anything in between). A dialog
// beyond the last step, or left open by its step, is cancelled, so a test never hangs;
// dialogsSeen() tells.
//
// Main thread only.

#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

namespace ui::testing {

class FileDialogScript {
public:
  using Step = std::function<void(QFileDialog&)>;
  explicit FileDialogScript(QList<Step> steps);

  // Every dialog that opened while the script lived, steps or not.
  int dialogsSeen() const { return seen_; }

  // Enters the path as the choice (a name is taken in the dialog's folder) and
  // confirms it.
  static void choose(QFileDialog& dialog, const QString& path);
  // Confirms what the dialog holds (an open panel for folders: its folder).
  static void confirm(QFileDialog& dialog);
  static void cancel(QFileDialog& dialog);

private:
  void poll();

  QList<Step> steps_;
  QTimer timer_;
  QPointer<QFileDialog> current_;
  int seen_ = 0;
};

} // namespace ui::testing
