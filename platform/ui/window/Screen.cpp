#include "ui/window/Screen.h"

#include "ui/window/Window.h"

#include <QGuiApplication>
#include <QScreen>

namespace ui {

namespace {

std::optional<std::vector<Screen>>& installed() {
  static std::optional<std::vector<Screen>> list;
  return list;
}

double primaryHeight() {
  if (installed()) return installed()->empty() ? 0 : installed()->front().frame().height();
  const QScreen* primary = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                               ? QGuiApplication::primaryScreen()
                               : nullptr;
  return primary ? primary->geometry().height() : 0;
}

} // namespace

QRectF Screen::toQt(const QRectF& r) {
  return QRectF(r.x(), primaryHeight() - r.y() - r.height(), r.width(), r.height());
}

QRectF Screen::fromQt(const QRectF& r) {
  return toQt(r); // the flip is its own inverse
}

std::vector<Screen> Screen::screens() {
  if (installed()) return *installed();
  std::vector<Screen> list;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return list;
  QList<QScreen*> qtScreens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) {
    qtScreens.removeAll(primary);
    qtScreens.prepend(primary);
  }
  for (QScreen* s : qtScreens) {
    list.emplace_back(fromQt(QRectF(s->geometry())), fromQt(QRectF(s->availableGeometry())),
                      s->devicePixelRatio(), s->name());
  }
  return list;
}

std::optional<Screen> Screen::screenForRect(const QRectF& rect) {
  std::optional<Screen> best;
  double bestArea = 0;
  for (const Screen& s : screens()) {
    const QRectF overlap = s.frame().intersected(rect);
    const double area = overlap.width() * overlap.height();
    if (area > bestArea) {
      bestArea = area;
      best = s;
    }
  }
  return best;
}

std::optional<Screen> Screen::mainScreen() {
  if (Window* key = Window::keyWindow()) {
    if (auto s = screenForRect(key->frame())) return s;
  }
  const auto all = screens();
  if (all.empty()) return std::nullopt;
  return all.front();
}

void Screen::setScreens(std::optional<std::vector<Screen>> screens) {
  installed() = std::move(screens);
}

} // namespace ui
