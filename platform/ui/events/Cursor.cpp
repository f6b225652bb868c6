#include "ui/events/Cursor.h"

#include "ui/events/CursorTheme.h"

#include "ui/image/Image.h"
#include "ui/window/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

#include <map>
#include <vector>

namespace ui {

namespace {

std::vector<Cursor>& stack() {
  static std::vector<Cursor> cursors;
  return cursors;
}

bool haveGui() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

Cursor Cursor::arrow() {
  return {QStringLiteral("arrow"), Qt::ArrowCursor};
}
Cursor Cursor::iBeam() {
  return {QStringLiteral("IBeam"), Qt::IBeamCursor};
}
Cursor Cursor::pointingHand() {
  return {QStringLiteral("pointingHand"), Qt::PointingHandCursor};
}
Cursor Cursor::openHand() {
  return {QStringLiteral("openHand"), Qt::OpenHandCursor};
}
Cursor Cursor::closedHand() {
  return {QStringLiteral("closedHand"), Qt::ClosedHandCursor};
}
Cursor Cursor::crosshair() {
  return {QStringLiteral("crosshair"), Qt::CrossCursor};
}
Cursor Cursor::resizeLeftRight() {
  return {QStringLiteral("resizeLeftRight"), Qt::SizeHorCursor};
}
Cursor Cursor::resizeUpDown() {
  return {QStringLiteral("resizeUpDown"), Qt::SizeVerCursor};
}
Cursor Cursor::resizeLeft() {
  return themed(QStringLiteral("resizeLeft"), QStringLiteral("w-resize"), Qt::SizeHorCursor);
}
Cursor Cursor::resizeRight() {
  return themed(QStringLiteral("resizeRight"), QStringLiteral("e-resize"), Qt::SizeHorCursor);
}
Cursor Cursor::resizeUp() {
  return themed(QStringLiteral("resizeUp"), QStringLiteral("n-resize"), Qt::SizeVerCursor);
}
Cursor Cursor::resizeDown() {
  return themed(QStringLiteral("resizeDown"), QStringLiteral("s-resize"), Qt::SizeVerCursor);
}

Cursor Cursor::themed(const QString& name, const QString& themeName, int fallbackShape) {
  Cursor cursor(name, fallbackShape);
  if (!haveGui()) return cursor;
  // Read once: equal cursors share their picture, and the theme does not change while
  // the application runs.
  static std::map<QString, std::shared_ptr<const QCursor>> loaded;
  auto it = loaded.find(themeName);
  if (it == loaded.end()) {
    const auto screen = Screen::mainScreen();
    const double scale = screen ? screen->backingScaleFactor() : 1.0;
    std::shared_ptr<const QCursor> custom;
    if (auto image =
            detail::loadThemeCursor(themeName, qRound(detail::themeCursorSize() * scale))) {
      QPixmap pixmap = QPixmap::fromImage(image->image);
      pixmap.setDevicePixelRatio(scale);
      custom = std::make_shared<const QCursor>(pixmap, qRound(image->hotSpot.x() / scale),
                                               qRound(image->hotSpot.y() / scale));
    }
    it = loaded.emplace(themeName, std::move(custom)).first;
  }
  cursor.custom_ = it->second;
  return cursor;
}

Cursor Cursor::operationNotAllowed() {
  return {QStringLiteral("operationNotAllowed"), Qt::ForbiddenCursor};
}
Cursor Cursor::dragCopy() {
  return {QStringLiteral("dragCopy"), Qt::DragCopyCursor};
}

Cursor Cursor::fromImage(const QString& name, const Image& image, const QPointF& hotSpot) {
  const auto screen = Screen::mainScreen();
  const double scale = screen ? screen->backingScaleFactor() : 1.0;
  Cursor cursor(name, Qt::BitmapCursor);
  // QCursor needs a gui application; the bitmap is kept for when it is shown.
  QPixmap pixmap;
  if (haveGui()) pixmap = QPixmap::fromImage(image.bitmap(scale));
  // Qt takes the hot spot of a high-resolution pixmap in points.
  cursor.custom_ =
      std::make_shared<const QCursor>(pixmap, qRound(hotSpot.x()), qRound(hotSpot.y()));
  return cursor;
}

QCursor Cursor::qCursor() const {
  if (custom_) return *custom_;
  return QCursor(Qt::CursorShape(shape_));
}

Cursor Cursor::current() {
  return stack().empty() ? arrow() : stack().back();
}

void Cursor::set() const {
  // Replaces the top of the stack (or starts it).
  auto& s = stack();
  if (s.empty()) {
    push();
    return;
  }
  s.back() = *this;
  if (haveGui()) QGuiApplication::changeOverrideCursor(qCursor());
}

void Cursor::push() const {
  stack().push_back(*this);
  if (haveGui()) QGuiApplication::setOverrideCursor(qCursor());
}

void Cursor::pop() {
  auto& s = stack();
  if (s.empty()) return;
  s.pop_back();
  if (haveGui()) QGuiApplication::restoreOverrideCursor();
}

} // namespace ui
