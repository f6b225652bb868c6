#pragma once
// CQSelfSizingTextField: a single-line field whose intrinsic width follows its text, also
// while the user types, between an optional minimum and maximum (0 or less: none); its
// height is the windowing layer's. Every text change measures again; nothing is cached.
// Main thread only.

#include "ui/controls/TextField.h"

namespace zentact {

class CQSelfSizingTextField : public ui::TextField {
public:
  explicit CQSelfSizingTextField(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("CQSelfSizingTextField"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == className() || TextField::isKindOfClassNamed(name);
  }

  double minimumIntrinsicWidth() const { return minimum_; }
  void setMinimumIntrinsicWidth(double width);
  double maximumIntrinsicWidth() const { return maximum_; }
  void setMaximumIntrinsicWidth(double width);

  QSizeF intrinsicContentSize() const override;
  void textDidChange(ui::TextView& editor) override;
  void setObjectValue(const QVariant& value) override;
  void setStringValue(const QString& text) override;

private:
  double clampedContentWidth() const;
  double measuredTextWidth(const QString& text) const;
  double minimum_ = 0;
  double maximum_ = 0;
};

} // namespace zentact
