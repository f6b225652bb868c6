#include "ui/view/ClassNames.h"

#include <QSet>

namespace ui {

namespace {

QSet<QString>& names() {
  static QSet<QString> known = {QStringLiteral("NSView"),        QStringLiteral("NSThemeFrame"),
                                QStringLiteral("NSWindow"),      QStringLiteral("NSPanel"),
                                QStringLiteral("CALayer"),       QStringLiteral("CAGradientLayer"),
                                QStringLiteral("CAShapeLayer"),  QStringLiteral("CATextLayer"),
                                QStringLiteral("CAEmitterLayer")};
  return known;
}

} // namespace

bool classExists(const QString& name) {
  return names().contains(name);
}

void registerClassName(const QString& name) {
  names().insert(name);
}

} // namespace ui
