#include "ui/layout/LayoutTypes.h"

namespace ui {

QString layoutAttributeName(LayoutAttribute attribute) {
  switch (attribute) {
    case LayoutAttribute::notAnAttribute:
      return QStringLiteral("notAnAttribute");
    case LayoutAttribute::left:
      return QStringLiteral("left");
    case LayoutAttribute::right:
      return QStringLiteral("right");
    case LayoutAttribute::top:
      return QStringLiteral("top");
    case LayoutAttribute::bottom:
      return QStringLiteral("bottom");
    case LayoutAttribute::leading:
      return QStringLiteral("leading");
    case LayoutAttribute::trailing:
      return QStringLiteral("trailing");
    case LayoutAttribute::width:
      return QStringLiteral("width");
    case LayoutAttribute::height:
      return QStringLiteral("height");
    case LayoutAttribute::centerX:
      return QStringLiteral("centerX");
    case LayoutAttribute::centerY:
      return QStringLiteral("centerY");
    case LayoutAttribute::lastBaseline:
      return QStringLiteral("lastBaseline");
    case LayoutAttribute::firstBaseline:
      return QStringLiteral("firstBaseline");
  }
  return QStringLiteral("notAnAttribute");
}

bool isHorizontalAttribute(LayoutAttribute attribute) {
  switch (attribute) {
    case LayoutAttribute::left:
    case LayoutAttribute::right:
    case LayoutAttribute::leading:
    case LayoutAttribute::trailing:
    case LayoutAttribute::centerX:
    case LayoutAttribute::width:
      return true;
    default:
      return false;
  }
}

bool isDimensionAttribute(LayoutAttribute attribute) {
  return attribute == LayoutAttribute::width || attribute == LayoutAttribute::height;
}

} // namespace ui
