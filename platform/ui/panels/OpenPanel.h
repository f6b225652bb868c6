#pragma once
// ui::OpenPanel: the modal panel in which the user picks existing files or folders.
//
// What can be chosen: files by default; folders when setCanChooseDirectories(true)
// (folders alone when files are turned off, and then one at a time). With both on, a
// selected folder is chosen by the confirming button rather than opened. Only entries
// the delegate enables can be chosen, also when their name is typed: the panel stays
// open instead.
//
// Threads and ownership as for ui::SavePanel.

#include "ui/panels/SavePanel.h"

#include <QList>
#include <QStringList>

namespace ui {

class OpenPanel : public SavePanel {
public:
  OpenPanel();

  // Off by default.
  void setAllowsMultipleSelection(bool allows);
  // On by default.
  void setCanChooseFiles(bool can);
  // Off by default.
  void setCanChooseDirectories(bool can);
  // Extensions without the dot, in any case; files with other extensions are not
  // listed. Empty (the default) lists every file.
  void setAllowedFileExtensions(const QStringList& extensions);

  // Throws basis::Exception when nothing can be chosen, or when several folders alone
  // are asked for (the dialog picks folders one at a time).
  int runModal() override;
  // The chosen entries in the order of the selection; empty unless the last run was
  // confirmed.
  QList<basis::Url> urls() const;

private:
  bool multiple_ = false;
  bool canChooseFiles_ = true;
  bool canChooseDirectories_ = false;
};

} // namespace ui
