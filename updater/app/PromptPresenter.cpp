#include "updater/app/PromptPresenter.h"

#include "updater/app/UpdaterStrings.h"
#include "updater/core/Decimal.h"

#include "net/http/URLRequest.h"
#include "net/session/URLSession.h"
#include "os/Workspace.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/url/Url.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace zentact {

namespace {

// The prompt's window: tells its presenter when it closes.
class PromptWindow final : public QWidget {
public:
  explicit PromptWindow(VantoUpdatePromptPresenter* presenter)
      : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                             Qt::CustomizeWindowHint),
        presenter_(presenter) {}

  void detach() { presenter_ = nullptr; }

protected:
  void closeEvent(QCloseEvent* event) override {
    if (presenter_) presenter_->windowWillClose();
    presenter_ = nullptr;
    event->accept();
    deleteLater();
  }

private:
  VantoUpdatePromptPresenter* presenter_;
};

bool hasNonEmptyStringValue(const QString& key, const FeedEntry& feed) {
  const auto it = feed.find(key);
  if (it == feed.end()) return false;
  const QString* text = it->stringIf();
  return text && !text->trimmed().isEmpty();
}

bool containsLetter(const QString& text) {
  for (const char32_t c : QStringView(text).toUcs4())
    if (QChar::isLetter(c)) return true;
  return false;
}

QLabel* wrappingLabel(const QString& text, int pointSize, bool bold, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSize(pointSize);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

std::optional<QPixmap> logo(const basis::Bundle& bundle, const QString& name) {
  if (name.isEmpty() || name.contains(u'/') || name.contains(QLatin1String(".."))) return std::nullopt;
  for (const QString& candidate : {name, name + QStringLiteral(".png"), name + QStringLiteral(".svg")}) {
    const QString path = bundle.resourcePath() + u'/' + candidate;
    if (QFileInfo(path).isFile()) {
      QPixmap pixmap(path);
      if (!pixmap.isNull()) return pixmap;
    }
  }
  return std::nullopt;
}

// Fetches the notes page and hands its text to the browser, if it is still there.
void loadReleaseNotes(QPointer<QTextBrowser> browser, const QString& urlString) {
  const auto url = basis::Url::fromString(urlString);
  if (!url || !url->scheme()) return;
  net::URLRequest request(*url, 60.0);
  auto task = net::URLSession::shared().dataTask(
      request, [browser](const QByteArray& body, const std::optional<net::HTTPURLResponse>& response,
                         const std::optional<basis::Error>& error) {
        if (error || !response) return;
        const QString html = QString::fromUtf8(body);
        basis::DispatchQueue::main().async([browser, html] {
          if (browser) browser->setHtml(html);
        });
      });
  task->resume();
}

} // namespace

VantoUpdatePromptPresenter::~VantoUpdatePromptPresenter() {
  if (promptWindow_) {
    static_cast<PromptWindow*>(promptWindow_.data())->detach();
    promptWindow_->close();
  }
}

std::optional<VantoUpdatePromptPresenter::BuildOnlyUpdate> VantoUpdatePromptPresenter::buildOnlyUpdate(
    const VantoUpdatePromptInput& input) {
  const QString current = feedString(input.feed, VantoUpdateFeedKeys::currentVersion);
  if (current != input.applicationVersion || input.applicationBuild <= 0) return std::nullopt;
  const std::int64_t build =
      parseDecimal<std::int64_t>(feedString(input.feed, VantoUpdateFeedKeys::currentBuild)).value_or(0);
  if (build <= input.applicationBuild) return std::nullopt;
  return BuildOnlyUpdate{current, build};
}

QString VantoUpdatePromptPresenter::promptWindowTitle(const VantoUpdatePromptInput& input) {
  if (buildOnlyUpdate(input)) return updaterString(input.localizationBundle, QStringLiteral("Stability Update Available"));
  return defaultTableString(input.localizationBundle, feedString(input.feed, VantoUpdateFeedKeys::title));
}

QString VantoUpdatePromptPresenter::topTitleString(const VantoUpdatePromptInput& input) {
  if (buildOnlyUpdate(input)) return updaterString(input.localizationBundle, QStringLiteral("Stability Update Available"));
  return defaultTableString(input.localizationBundle,
                            containsLetter(feedString(input.feed, VantoUpdateFeedKeys::currentVersion))
                                ? QStringLiteral("A new beta version is available!")
                                : QStringLiteral("A new version is available!"));
}

QString VantoUpdatePromptPresenter::secondaryTitleString(const VantoUpdatePromptInput& input) {
  if (const auto update = buildOnlyUpdate(input))
    return updaterString(input.localizationBundle,
                         QStringLiteral("A stability update for %1$@ %2$@ is available. You have build %3$@; build "
                                        "%4$@ is ready to install."),
                         {input.applicationName, update->version, QString::number(input.applicationBuild),
                          QString::number(update->build)});
  const QString current = feedString(input.feed, VantoUpdateFeedKeys::currentVersion);
  const QString key = input.applicationName +
                      QStringLiteral(" version %@ is now available \uFF0D you have %@. Would you like to download it now?");
  return defaultTableString(input.localizationBundle, key,
                            {current.isEmpty() ? QStringLiteral("X") : current, input.applicationVersion});
}

QSize VantoUpdatePromptPresenter::resolvedWindowSize(const FeedEntry& feed, double defaultWidth, double defaultHeight) {
  // "{width, height}": the first two numbers of the text, 0 for what is missing.
  double numbers[2] = {0, 0};
  static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
  int found = 0;
  for (auto it = number.globalMatch(feedString(feed, VantoUpdateFeedKeys::size)); it.hasNext() && found < 2;)
    numbers[found++] = it.next().captured().toDouble();
  return QSize(static_cast<int>(std::max(numbers[0], defaultWidth)), static_cast<int>(std::max(numbers[1], defaultHeight)));
}

bool VantoUpdatePromptPresenter::presentUpdatePrompt(const VantoUpdatePromptInput& input, ActionHandler onAction) {
  if (promptWindow_) {
    if (!input.isManualCheck) return false;
    shouldRemindOnWindowClose_ = false;
    close();
  }
  const QString urlString = feedString(input.feed, VantoUpdateFeedKeys::url);
  if (urlString.isEmpty()) return false;
  if (feedString(input.feed, VantoUpdateFeedKeys::type) != VantoUpdateFeedKeys::updateType) return false;

  actionHandler_ = std::move(onAction);
  displayedFeed_ = input.feed;
  shouldRemindOnWindowClose_ = true;

  auto* window = new PromptWindow(this);
  const QSize size = resolvedWindowSize(input.feed, input.defaultWindowWidth, input.defaultWindowHeight);
  window->resize(size);
  window->setMinimumSize(size);
  window->setWindowTitle(promptWindowTitle(input));
  configurePromptContent(window, input, urlString);
  promptWindow_ = window;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}

void VantoUpdatePromptPresenter::configurePromptContent(QWidget* window, const VantoUpdatePromptInput& input,
                                                        const QString& urlString) {
  const basis::Bundle& bundle = input.localizationBundle;
  auto* grid = new QGridLayout(window);
  grid->setContentsMargins(0, 0, 16, 16);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(8);
  grid->setColumnMinimumWidth(0, 120);
  grid->setColumnStretch(1, 1);

  if (const auto image = logo(bundle, input.applicationLogoImageName)) {
    auto* logoView = new QLabel(window);
    logoView->setPixmap(image->scaledToWidth(84, Qt::SmoothTransformation));
    logoView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    logoView->setFixedWidth(120);
    grid->addWidget(logoView, 0, 0, 4, 1, Qt::AlignTop);
  }

  auto* headline = wrappingLabel(topTitleString(input), 13, true, window);
  headline->setObjectName(QStringLiteral("VantoUpdatePromptPresenter.headline"));
  headline->setContentsMargins(0, 16, 0, 0);
  auto* sentence = wrappingLabel(secondaryTitleString(input), 12, false, window);
  sentence->setObjectName(QStringLiteral("VantoUpdatePromptPresenter.sentence"));
  auto* caption = wrappingLabel(defaultTableString(bundle, QStringLiteral("Release Notes:")), 11, true, window);

  auto* box = new QFrame(window);
  box->setFrameShape(QFrame::Box);
  box->setMinimumHeight(200);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  auto* notes = new QTextBrowser(box);
  notes->setObjectName(QStringLiteral("VantoUpdatePromptPresenter.releaseNotes"));
  notes->setFrameShape(QFrame::NoFrame);
  notes->setOpenLinks(false);
  notes->setOpenExternalLinks(false);
  QObject::connect(notes, &QTextBrowser::anchorClicked, notes, [](const QUrl& url) {
    if (const auto target = basis::Url::fromString(url.toString(QUrl::FullyEncoded)))
      os::sharedWorkspace()->openURL(*target);
  });
  boxLayout->addWidget(notes);

  grid->addWidget(headline, 0, 1);
  grid->addWidget(sentence, 1, 1);
  grid->addWidget(caption, 2, 1);
  grid->addWidget(box, 3, 1);
  grid->setRowStretch(3, 1);

  const bool showInstall = input.allowInstallAction &&
                           (hasNonEmptyStringValue(VantoUpdateFeedKeys::appBundleInstallerURL, input.feed) ||
                            hasNonEmptyStringValue(VantoUpdateFeedKeys::installerURL, input.feed));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(16);
  buttons->setContentsMargins(0, 8, 0, 0);
  auto makeButton = [window](const QString& title, const QString& name) {
    auto* button = new QPushButton(title, window);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
  };
  auto* dismiss = makeButton(showInstall ? updaterString(bundle, QStringLiteral("Skip This Update"))
                                         : defaultTableString(bundle, QStringLiteral("OK")),
                             QStringLiteral("VantoUpdatePromptPresenter.dismissButton"));
  auto* remind = makeButton(defaultTableString(bundle, QStringLiteral("Remind Me Later")),
                            QStringLiteral("VantoUpdatePromptPresenter.remindLaterButton"));
  QObject::connect(dismiss, &QPushButton::clicked, window, [this] { dismissButtonPressed(); });
  QObject::connect(remind, &QPushButton::clicked, window, [this] { remindLaterButtonPressed(); });
  buttons->addWidget(dismiss);
  buttons->addStretch(1);
  buttons->addWidget(remind);
  if (showInstall) {
    auto* install = makeButton(updaterString(bundle, QStringLiteral("Install Update")),
                               QStringLiteral("VantoUpdatePromptPresenter.installButton"));
    install->setDefault(true);
    QObject::connect(install, &QPushButton::clicked, window, [this] { installButtonPressed(); });
    buttons->addWidget(install);
    dismiss->hide();
  } else {
    dismiss->setDefault(true);
  }
  grid->addLayout(buttons, 4, 1);

  loadReleaseNotes(notes, urlString);
}

void VantoUpdatePromptPresenter::installButtonPressed() {
  shouldRemindOnWindowClose_ = false;
  if (displayedFeed_ && actionHandler_) actionHandler_(VantoUpdatePromptAction::install(*displayedFeed_));
  close();
}

void VantoUpdatePromptPresenter::remindLaterButtonPressed() {
  shouldRemindOnWindowClose_ = false;
  QString type = displayedFeed_ ? feedString(*displayedFeed_, VantoUpdateFeedKeys::type) : QString();
  if (type.isEmpty()) type = VantoUpdateFeedKeys::updateType;
  if (actionHandler_) actionHandler_(VantoUpdatePromptAction::remindLater(type));
  close();
}

void VantoUpdatePromptPresenter::dismissButtonPressed() {
  shouldRemindOnWindowClose_ = false;
  if (actionHandler_) actionHandler_(VantoUpdatePromptAction::dismissed());
  close();
}

void VantoUpdatePromptPresenter::dismissPrompt() {
  shouldRemindOnWindowClose_ = false;
  close();
}

void VantoUpdatePromptPresenter::windowWillClose() {
  const bool report = shouldRemindOnWindowClose_;
  ActionHandler handler = actionHandler_;
  promptWindow_ = nullptr;
  displayedFeed_.reset();
  actionHandler_ = nullptr;
  shouldRemindOnWindowClose_ = false;
  if (report && handler) handler(VantoUpdatePromptAction::dismissed());
}

void VantoUpdatePromptPresenter::close() {
  if (promptWindow_) promptWindow_->close();
}

} // namespace zentact
