#pragma once
// CQVerticallyCenteredTextField: a CQTextField whose cell centres one line of text
// vertically in whatever height the field gets, the same for display, editing and
// selection, so the text does not jump when editing begins. The cell also centres the
// text horizontally, whatever the field's alignment. Main thread only.

#include "CorvaneAppKit/TextFields/CQTextField.h"

namespace zentact {

class CQVerticallyCenteredTextFieldCell : public ui::TextFieldCell {
public:
  std::unique_ptr<ui::Cell> clone() const override {
    return std::make_unique<CQVerticallyCenteredTextFieldCell>(*this);
  }
  // The platform's title rectangle moved down so the line sits in the middle, made
  // integral.
  QRectF titleRectForBounds(const QRectF& bounds) const override;
  void drawInteriorWithFrame(const QRectF& frame, ui::View* controlView = nullptr) override;
};

class CQVerticallyCenteredTextField : public CQTextField {
public:
  explicit CQVerticallyCenteredTextField(const QRectF& frame = QRectF())
      : CQTextField(frame, std::make_unique<CQVerticallyCenteredTextFieldCell>()) {}
  QString className() const override {
    return QStringLiteral("CorvaneAppKit.CQVerticallyCenteredTextField");
  }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == className() || CQTextField::isKindOfClassNamed(name);
  }
};

} // namespace zentact
