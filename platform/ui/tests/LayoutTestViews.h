#pragma once
// Small views for layout tests: a label-like view with a wanted size, and a flipped view.

#include "ui/view/View.h"

class SizedView : public ui::View {
public:
  explicit SizedView(QSizeF size) : size_(size) {}
  QSizeF intrinsicContentSize() const override { return size_; }
  void setSize(QSizeF size) {
    size_ = size;
    invalidateIntrinsicContentSize();
  }

private:
  QSizeF size_;
};

class FlippedTestView : public ui::View {
public:
  using ui::View::View;
  bool isFlipped() const override { return true; }
};
