#include "ui/events/Event.h"

#include "ui/window/Screen.h"

#include <QApplication>
#include <QCursor>

#include <unordered_map>

namespace ui {

namespace {

double testDoubleClickInterval = -1;

} // namespace

int Event::keyCodeForQtKey(int qtKey) {
  // The original platform's numbers follow the positions of the keys on its ANSI
  // keyboard, not an order Qt's key values share, so they are a table.
  static const std::unordered_map<int, int> table = {
      {Qt::Key_A, 0},
      {Qt::Key_S, 1},
      {Qt::Key_D, 2},
      {Qt::Key_F, 3},
      {Qt::Key_H, 4},
      {Qt::Key_G, 5},
      {Qt::Key_Z, 6},
      {Qt::Key_X, 7},
      {Qt::Key_C, 8},
      {Qt::Key_V, 9},
      {Qt::Key_B, 11},
      {Qt::Key_Q, 12},
      {Qt::Key_W, 13},
      {Qt::Key_E, 14},
      {Qt::Key_R, 15},
      {Qt::Key_Y, 16},
      {Qt::Key_T, 17},
      {Qt::Key_1, 18},
      {Qt::Key_2, 19},
      {Qt::Key_3, 20},
      {Qt::Key_4, 21},
      {Qt::Key_6, 22},
      {Qt::Key_5, 23},
      {Qt::Key_Equal, 24},
      {Qt::Key_9, 25},
      {Qt::Key_7, 26},
      {Qt::Key_Minus, 27},
      {Qt::Key_8, 28},
      {Qt::Key_0, 29},
      {Qt::Key_BracketRight, 30},
      {Qt::Key_O, 31},
      {Qt::Key_U, 32},
      {Qt::Key_BracketLeft, 33},
      {Qt::Key_I, 34},
      {Qt::Key_P, 35},
      {Qt::Key_Return, kKeyReturn},
      {Qt::Key_L, 37},
      {Qt::Key_J, 38},
      {Qt::Key_Apostrophe, 39},
      {Qt::Key_K, 40},
      {Qt::Key_Semicolon, 41},
      {Qt::Key_Backslash, 42},
      {Qt::Key_Comma, 43},
      {Qt::Key_Slash, 44},
      {Qt::Key_N, 45},
      {Qt::Key_M, 46},
      {Qt::Key_Period, 47},
      {Qt::Key_Tab, kKeyTab},
      {Qt::Key_Backtab, kKeyTab},
      {Qt::Key_Space, kKeySpace},
      {Qt::Key_QuoteLeft, 50},
      {Qt::Key_Backspace, kKeyDelete},
      {Qt::Key_Escape, kKeyEscape},
      {Qt::Key_Enter, kKeyEnter},
      {Qt::Key_F1, 122},
      {Qt::Key_F2, 120},
      {Qt::Key_F3, 99},
      {Qt::Key_F4, 118},
      {Qt::Key_F5, 96},
      {Qt::Key_F6, 97},
      {Qt::Key_F7, 98},
      {Qt::Key_F8, 100},
      {Qt::Key_F9, 101},
      {Qt::Key_F10, 109},
      {Qt::Key_F11, 103},
      {Qt::Key_F12, 111},
      {Qt::Key_Help, 114},
      {Qt::Key_Home, 115},
      {Qt::Key_PageUp, 116},
      {Qt::Key_Delete, kKeyForwardDelete},
      {Qt::Key_End, 119},
      {Qt::Key_PageDown, 121},
      {Qt::Key_Left, kKeyLeftArrow},
      {Qt::Key_Right, kKeyRightArrow},
      {Qt::Key_Down, kKeyDownArrow},
      {Qt::Key_Up, kKeyUpArrow},
  };
  const auto it = table.find(qtKey);
  return it == table.end() ? -1 : it->second;
}

double Event::doubleClickInterval() {
  if (testDoubleClickInterval >= 0) return testDoubleClickInterval;
  return QApplication::doubleClickInterval() / 1000.0;
}

void Event::setDoubleClickInterval(double seconds) {
  testDoubleClickInterval = seconds;
}

namespace {
std::optional<QPointF>& testMouseLocation() {
  static std::optional<QPointF> location;
  return location;
}
} // namespace

QPointF Event::mouseLocation() {
  if (const auto& location = testMouseLocation()) return *location;
  return Screen::fromQt(QRectF(QCursor::pos(), QSizeF(0, 0))).topLeft();
}

void Event::setTestMouseLocation(std::optional<QPointF> location) {
  testMouseLocation() = location;
}

} // namespace ui
