#include "ui/text/TextContainer.h"

#include "ui/text/LayoutManager.h"

#include <algorithm>

namespace ui {

TextContainer::TextContainer(const QSizeF& size) : size_(size) {}

TextContainer::~TextContainer() = default;

void TextContainer::setSize(const QSizeF& size) {
  if (size == size_) return;
  size_ = size;
  containerChangedGeometry();
}

void TextContainer::setLineFragmentPadding(double padding) {
  if (padding == padding_) return;
  padding_ = padding;
  containerChangedGeometry();
}

void TextContainer::setMaximumNumberOfLines(int lines) {
  if (lines == maximumLines_) return;
  maximumLines_ = std::max(0, lines);
  containerChangedGeometry();
}

QRectF TextContainer::lineFragmentRect(const QRectF& proposedRect, qsizetype characterIndex) const {
  (void)characterIndex;
  const double right = std::min(proposedRect.right(), size_.width());
  if (right <= proposedRect.left()) return {};
  return QRectF(proposedRect.left(), proposedRect.top(), right - proposedRect.left(),
                proposedRect.height());
}

void TextContainer::containerChangedGeometry() {
  if (manager_) manager_->textContainerChangedGeometry(this);
}

} // namespace ui
