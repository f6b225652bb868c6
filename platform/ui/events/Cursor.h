#pragma once
// ui::Cursor: the pointer's shape. set() makes a cursor the application's current
// one; push() and pop() keep a stack of them (a drag shows its cursor and puts the
// previous one back). Over Qt's override cursor, so it shows over every widget.
// Main thread only.

#include <QPointF>
#include <QString>

#include <memory>

class QCursor;

namespace ui {

class Image;

class Cursor {
public:
  static Cursor arrow();
  static Cursor iBeam();
  static Cursor pointingHand();
  static Cursor openHand();
  static Cursor closedHand();
  static Cursor crosshair();
  static Cursor resizeLeftRight();
  static Cursor resizeUpDown();
  // One-way resize arrows, from the X cursor theme ("w-resize", "e-resize", "n-resize",
  // "s-resize"); the two-way arrow of their axis when the theme has none.
  static Cursor resizeLeft();
  static Cursor resizeRight();
  static Cursor resizeUp();
  static Cursor resizeDown();
  static Cursor operationNotAllowed();
  static Cursor dragCopy();
  // A cursor drawn from an image (at the main screen's scale), its hot spot in the
  // image's points from the top left corner. Cursors made from one call are equal.
  static Cursor fromImage(const QString& name, const Image& image, const QPointF& hotSpot);

  // The cursor shown now (the arrow when none was set).
  static Cursor current();
  void set() const;
  void push() const;
  static void pop();

  QString name() const { return name_; }
  bool operator==(const Cursor&) const = default;

private:
  Cursor(QString name, int shape) : name_(std::move(name)), shape_(shape) {}
  static Cursor themed(const QString& name, const QString& themeName, int fallbackShape);
  QCursor qCursor() const;
  QString name_;
  int shape_;
  std::shared_ptr<const QCursor> custom_;
};

} // namespace ui
