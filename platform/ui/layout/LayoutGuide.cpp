#include "ui/layout/LayoutGuide.h"

namespace ui {

LayoutGuide::~LayoutGuide() = default;

QString LayoutGuide::layoutDescription() const {
  return identifier_.isEmpty() ? QStringLiteral("LayoutGuide")
                               : QStringLiteral("LayoutGuide '%1'").arg(identifier_);
}

} // namespace ui
