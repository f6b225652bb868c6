#pragma once
// BookmarkPanels: the interface half of BookmarkUtilities. It asks the user for a file or
// folder through an open panel (an existing item) or a save panel (one to be created),
// and keeps the plain bookmarks in the application's restorable state.
//
// install() binds it as BookmarkUtilities' interface; the application does so at launch.
// Panel titles and messages are looked up in the main bundle's localisations with the
// English text as key.
//
// Threads: the panels are modal and run on the main thread; called elsewhere, or in a
// process without an application object, asking answers none. The restoration hooks run
// where the application encodes and decodes its state (the main thread).

#include "VantoCore/Files/BookmarkUtilities.h"
#include "ui/panels/SavePanel.h"

namespace ui {
class RestorationDecoder;
class RestorationEncoder;
} // namespace ui

namespace zentact {

class BookmarkPanels final : public BookmarkUtilities::Interface {
public:
  // Makes the panels the way BookmarkUtilities asks the user.
  static void install();

  // Each missing folder above the path is asked for first, outermost first; an existing
  // item through an open panel that enables only it, a missing one through a save panel
  // in its folder (a folder the user confirms there is created).
  std::optional<basis::Url> askUserForSecureFileURLToPath(const QString& path) override;
  // Marks the application's restorable state as changed.
  void restorableStateChanged() override;

  // Puts the URLs of the plain bookmarks that still resolve under "normalBookmarks".
  static void willEncodeRestorableState(ui::RestorationEncoder& coder);
  // Reads the URLs under "normalBookmarks" back; reading them is all it does (they
  // carry no access with them here). Damaged state is logged and ignored.
  static void didDecodeRestorableState(ui::RestorationDecoder& coder);
};

// The panels' delegate: enables only the file URL whose path is `path`, ignoring case.
class BookmarkPanelDelegate final : public ui::FilePanelDelegate {
public:
  QString path;
  bool panelShouldEnableUrl(const basis::Url& url) const override;
};

} // namespace zentact
