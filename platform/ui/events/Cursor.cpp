#include "ui/events/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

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
Cursor Cursor::operationNotAllowed() {
  return {QStringLiteral("operationNotAllowed"), Qt::ForbiddenCursor};
}
Cursor Cursor::dragCopy() {
  return {QStringLiteral("dragCopy"), Qt::DragCopyCursor};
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
  if (haveGui()) QGuiApplication::changeOverrideCursor(QCursor(Qt::CursorShape(shape_)));
}

void Cursor::push() const {
  stack().push_back(*this);
  if (haveGui()) QGuiApplication::setOverrideCursor(QCursor(Qt::CursorShape(shape_)));
}

void Cursor::pop() {
  auto& s = stack();
  if (s.empty()) return;
  s.pop_back();
  if (haveGui()) QGuiApplication::restoreOverrideCursor();
}

} // namespace ui
