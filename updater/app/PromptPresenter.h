#pragma once
// The update prompt: a floating window with the application's logo, a headline, a
// sentence naming the new and the running version, the entry's release notes and the
// buttons of the user's choice. A same-version, newer-build entry is offered as a
// stability update. The presenter decides nothing; it reports the one choice through
// the callback and forgets the prompt when its window closes.
//
// The release notes page is fetched through the network layer (no cache, 60-second
// time-out) and shown as rich text; a clicked link opens in the default browser and the
// notes stay where they were. Main thread only; at most one prompt per presenter.

#include "updater/feed/UpdateFeed.h"

#include "basis/bundle/Bundle.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QPushButton;

namespace zentact {

struct VantoUpdatePromptInput {
  FeedEntry feed;
  bool isManualCheck = false;
  // The caller can install this update from the prompt.
  bool allowInstallAction = false;
  QString applicationName;
  QString applicationVersion;
  std::int64_t applicationBuild = 0;
  // An image in the localization bundle's resources ("<name>.png" or the name itself).
  QString applicationLogoImageName;
  basis::Bundle localizationBundle = basis::Bundle::main();
  double defaultWindowWidth = 0;
  double defaultWindowHeight = 0;
};

struct VantoUpdatePromptAction {
  enum class Kind { remindLater, install, dismissed };
  Kind kind = Kind::dismissed;
  // remindLater: the entry's "type", or "update" when it has none.
  QString remindLaterType;
  // install: the displayed entry.
  FeedEntry feed;

  static VantoUpdatePromptAction remindLater(QString type) { return {Kind::remindLater, std::move(type), {}}; }
  static VantoUpdatePromptAction install(FeedEntry feed) { return {Kind::install, {}, std::move(feed)}; }
  static VantoUpdatePromptAction dismissed() { return {}; }
  bool operator==(const VantoUpdatePromptAction&) const = default;
};

class VantoUpdatePromptPresenter {
public:
  using ActionHandler = std::function<void(const VantoUpdatePromptAction&)>;

  VantoUpdatePromptPresenter() = default;
  ~VantoUpdatePromptPresenter();
  VantoUpdatePromptPresenter(const VantoUpdatePromptPresenter&) = delete;
  VantoUpdatePromptPresenter& operator=(const VantoUpdatePromptPresenter&) = delete;

  // Whether a prompt is now on screen for this input. An automatic check never replaces
  // a waiting prompt; a manual one closes it without reporting a choice for it.
  bool presentUpdatePrompt(const VantoUpdatePromptInput& input, ActionHandler onAction);
  // Closes the prompt without reporting a choice.
  void dismissPrompt();

  void installButtonPressed();
  void remindLaterButtonPressed();
  void dismissButtonPressed();
  // The window is closing, by its close button or otherwise.
  void windowWillClose();

  QWidget* promptWindow() const { return promptWindow_; }

  // The running version and the newer build, when the entry offers only a newer build of
  // the running version.
  struct BuildOnlyUpdate {
    QString version;
    std::int64_t build = 0;
  };
  static std::optional<BuildOnlyUpdate> buildOnlyUpdate(const VantoUpdatePromptInput& input);
  static QString promptWindowTitle(const VantoUpdatePromptInput& input);
  static QString topTitleString(const VantoUpdatePromptInput& input);
  static QString secondaryTitleString(const VantoUpdatePromptInput& input);
  // The larger of the entry's "size" ("{width, height}") and the defaults, separately.
  static QSize resolvedWindowSize(const FeedEntry& feed, double defaultWidth, double defaultHeight);

private:
  void configurePromptContent(QWidget* window, const VantoUpdatePromptInput& input, const QString& urlString);
  void close();

  QPointer<QWidget> promptWindow_;
  std::optional<FeedEntry> displayedFeed_;
  ActionHandler actionHandler_;
  bool shouldRemindOnWindowClose_ = false;
};

} // namespace zentact
