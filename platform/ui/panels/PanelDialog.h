#pragma once
// The Qt file dialog behind ui::SavePanel and ui::OpenPanel; used by those two only.
// Main thread only, like the panels.

#include "ui/panels/SavePanel.h"

#include <QFileDialog>

class QLabel;

namespace ui::detail {

class EnabledEntries;

class PanelDialog : public QFileDialog {
public:
  // Throws basis::Exception without a QApplication or off its thread.
  static std::unique_ptr<PanelDialog> make(bool opening);

  void setDelegate(const FilePanelDelegate* delegate);
  void setMessage(const QString& message);
  void setChoosable(bool files, bool directories) {
    canChooseFiles_ = files;
    canChooseDirectories_ = directories;
  }

protected:
  // An open panel refuses entries the delegate disables, and with files and folders
  // both choosable takes a selected folder as the choice instead of opening it.
  void accept() override;

private:
  explicit PanelDialog(bool opening);
  bool isEnabled(const QString& path) const;

  const bool opening_;
  const FilePanelDelegate* delegate_ = nullptr;
  bool canChooseFiles_ = true;
  bool canChooseDirectories_ = false;
  EnabledEntries* entries_ = nullptr;
  QLabel* message_ = nullptr;
};

} // namespace ui::detail
