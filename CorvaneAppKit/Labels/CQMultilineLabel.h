#pragma once
// CQMultilineLabel: a read-only label that wraps at words and holds its height firmly in
// Auto Layout (it neither shrinks nor stretches vertically). Main thread only.

#include "CorvaneAppKit/Labels/ReadOnlyTextField.h"

namespace zentact {

class CQMultilineLabel : public ReadOnlyTextField {
public:
  explicit CQMultilineLabel(const QRectF& frame = QRectF());
  explicit CQMultilineLabel(basis::KeyedUnarchiver& coder);
  QString className() const override { return QStringLiteral("CorvaneAppKit.CQMultilineLabel"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == className() || ReadOnlyTextField::isKindOfClassNamed(name);
  }

private:
  void setUp();
};

} // namespace zentact
