#pragma once
// ui::SavePanel: the modal panel in which the user names a location to save to (and
// the base of ui::OpenPanel, in which the user picks existing files or folders).
//
// A panel wraps Qt's own file dialog, never the desktop's native one: the panel must
// show its message and let its delegate disable entries, which a native dialog cannot.
// Configure it, then runModal() blocks in a nested event loop until the user confirms
// (kModalResponseOK) or cancels (kModalResponseCancel); url() then gives the choice.
//
// Threads: only the thread of the QApplication (the main thread). Creating a panel
// anywhere else, or in a process without a QApplication, throws basis::Exception: such
// a process cannot ask the user anything, and says so instead of aborting.
// Ownership: a panel owns its dialog. The delegate is not owned and must outlive every
// runModal() it is set for.

#include "basis/url/Url.h"

#include <QString>

#include <memory>
#include <optional>

namespace ui {

namespace detail {
class PanelDialog;
}

// The answers of runModal().
inline constexpr int kModalResponseOK = 1;
inline constexpr int kModalResponseCancel = 0;

// Decides which entries of a panel can be chosen. A disabled entry is shown greyed
// out; a disabled folder cannot be opened from the list.
class FilePanelDelegate {
public:
  virtual ~FilePanelDelegate() = default;
  // Asked for file URLs (a folder's URL ends with "/").
  virtual bool panelShouldEnableUrl(const basis::Url& url) const = 0;
};

class SavePanel {
public:
  SavePanel();
  virtual ~SavePanel();
  SavePanel(const SavePanel&) = delete;
  SavePanel& operator=(const SavePanel&) = delete;

  // The window title.
  void setTitle(const QString& title);
  // A text shown in the panel, below the file list; none when empty.
  void setMessage(const QString& message);
  // The text of the confirming button.
  void setPrompt(const QString& prompt);
  // Off by default: names starting with "." are not listed.
  void setShowsHiddenFiles(bool shows);
  // The folder the panel opens in.
  void setDirectoryUrl(const basis::Url& url);
  // The name the panel proposes (save panels).
  void setNameFieldStringValue(const QString& name);
  // Nullptr: every entry is enabled.
  void setDelegate(const FilePanelDelegate* delegate);

  // Runs the panel until the user answers: kModalResponseOK or kModalResponseCancel.
  virtual int runModal();
  // The chosen location; none unless the last run was confirmed.
  std::optional<basis::Url> url() const;

protected:
  struct Opening {};
  explicit SavePanel(Opening);
  detail::PanelDialog& dialog() const { return *dialog_; }
  bool confirmed() const { return confirmed_; }

private:
  std::unique_ptr<detail::PanelDialog> dialog_;
  QString name_;
  bool confirmed_ = false;
};

} // namespace ui
