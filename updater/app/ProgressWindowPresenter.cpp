#include "updater/app/ProgressWindowPresenter.h"

#include "updater/app/UpdaterStrings.h"

#include "basis/bundle/Bundle.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace zentact {

namespace Ids = VantoUpdateProgressWindowIdentifiers;

VantoUpdateProgressActionButton::VantoUpdateProgressActionButton(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, [this] { performProgressAction(); });
}

void VantoUpdateProgressActionButton::performProgressAction() {
  setEnabled(false);
  if (actionHandler) actionHandler();
}

namespace {

// A progress window: floats above normal windows and hides while the application is
// inactive, as a tool window does.
class ProgressWindow final : public QWidget {
public:
  ProgressWindow()
      : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setFixedSize(420, 132);
  }
};

void buildContent(QWidget* window) {
  delete window->layout();
  for (QObject* child : window->children())
    if (child->isWidgetType()) delete child;

  auto* title = new QLabel(window);
  title->setObjectName(Ids::titleLabel);
  QFont titleFont = QApplication::font();
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  title->setTextFormat(Qt::PlainText);
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

  auto* status = new QLabel(window);
  status->setObjectName(Ids::statusLabel);
  QFont statusFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  statusFont.setPointSizeF(QApplication::font().pointSizeF() * 0.85);
  status->setFont(statusFont);
  status->setTextFormat(Qt::PlainText);
  status->setForegroundRole(QPalette::PlaceholderText);
  status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  status->hide();

  auto* bar = new QProgressBar(window);
  bar->setObjectName(Ids::progressIndicator);
  bar->setTextVisible(false);
  bar->setFixedHeight(16);
  bar->setRange(0, 0);

  auto* row = new QWidget(window);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(0);
  rowLayout->addStretch(1);
  auto* button = new VantoUpdateProgressActionButton(row);
  button->setObjectName(Ids::actionButton);
  button->hide();
  rowLayout->addWidget(button, 0, Qt::AlignVCenter);

  auto* stack = new QVBoxLayout(window);
  stack->setContentsMargins(20, 0, 20, 0);
  stack->setSpacing(6);
  stack->addStretch(1);
  stack->addWidget(title);
  stack->addWidget(status);
  stack->addWidget(bar);
  stack->addWidget(row);
  stack->addStretch(1);
}

// A label shows its text on one line, cut at the tail when it does not fit.
void setElidedText(QLabel* label, const QString& text) {
  label->setToolTip(QString());
  label->setText(text);
  const int width = label->width() > 0 ? label->width() : 380;
  const QString elided = label->fontMetrics().elidedText(text, Qt::ElideRight, width);
  if (elided != text) {
    label->setText(elided);
    label->setToolTip(text);
  }
}

} // namespace

std::optional<QString> VantoUpdateProgressWindowPresenter::applicationName() {
  for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
    const basis::Value value = basis::Bundle::main().objectForInfoDictionaryKey(QString::fromLatin1(key));
    if (const QString* text = value.stringIf(); text && !text->trimmed().isEmpty()) return text->trimmed();
  }
  return std::nullopt;
}

QWidget* VantoUpdateProgressWindowPresenter::showProgressWindow(const QString& title,
                                                                const std::optional<QString>& windowTitle) {
  auto* window = new ProgressWindow;
  const QString given = windowTitle.value_or(QString()).trimmed();
  if (!given.isEmpty())
    window->setWindowTitle(given);
  else if (const auto name = applicationName())
    window->setWindowTitle(updaterString(basis::Bundle::main(), QStringLiteral("%@ Update"), {*name}));
  else
    window->setWindowTitle(updaterString(basis::Bundle::main(), QStringLiteral("Software Update")));
  buildContent(window);
  updateProgressWindow(window, {title, std::nullopt, std::nullopt});
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void VantoUpdateProgressWindowPresenter::updateProgressWindow(QWidget* window,
                                                              const VantoUpdateProgressWindowState& state) {
  if (!window) return;
  if (!findProgressWindowPart<QProgressBar>(window, Ids::progressIndicator)) buildContent(window);
  if (auto* title = findProgressWindowPart<QLabel>(window, Ids::titleLabel)) setElidedText(title, state.title);
  if (auto* status = findProgressWindowPart<QLabel>(window, Ids::statusLabel)) {
    const QString text = state.statusText.value_or(QString());
    setElidedText(status, text);
    status->setVisible(!text.isEmpty());
  }
  if (auto* button = findProgressWindowPart<VantoUpdateProgressActionButton>(window, Ids::actionButton)) {
    button->actionHandler = nullptr;
    button->setEnabled(false);
    button->hide();
  }
  if (auto* bar = findProgressWindowPart<QProgressBar>(window, Ids::progressIndicator)) {
    if (!state.progressFraction) {
      // A range of 0 to 0 is Qt's animated, indeterminate bar.
      bar->setRange(0, 0);
      bar->setValue(0);
    } else {
      constexpr int steps = 1000;
      bar->setRange(0, steps);
      const double fraction = std::clamp(*state.progressFraction, 0.0, 1.0);
      bar->setValue(static_cast<int>(fraction * steps + 0.5));
    }
  }
}

void VantoUpdateProgressWindowPresenter::showReadyToInstallAndRelaunch(QWidget* window, const QString& title,
                                                                       const QString& buttonTitle,
                                                                       std::function<void()> action) {
  updateProgressWindow(window, {title, std::nullopt, 1.0});
  if (!window) return;
  if (auto* button = findProgressWindowPart<VantoUpdateProgressActionButton>(window, Ids::actionButton)) {
    button->setText(buttonTitle);
    button->actionHandler = std::move(action);
    button->show();
    button->setEnabled(true);
    button->adjustSize();
  }
}

QWidget* VantoUpdateProgressWindowPresenter::hideProgressWindow(QWidget* window) {
  if (window) {
    window->close();
    // Whoever still watches it holds a QPointer, which clears.
    window->deleteLater();
  }
  return nullptr;
}

} // namespace zentact
