#pragma once
// What the files of CQTextField share and nobody else needs.

#include "CorvaneAppKit/TextFields/CQTextField.h"
#include "CorvaneAppKit/TextFields/ParagraphWritingStyle.h"

#include "ui/text/LayoutManager.h"
#include "ui/text/TextContainer.h"
#include "ui/text/TextStorage.h"

namespace zentact {

// The private copy of the resting text that link runs are hit-tested in.
struct CQTextField::LinkTextSystem {
  struct CacheKey {
    qsizetype length = 0;
    std::size_t hash = 0;
    QSizeF containerSize;
    bool operator==(const CacheKey&) const = default;
  };
  std::shared_ptr<ui::TextStorage> storage;
  std::shared_ptr<ui::LayoutManager> layoutManager;
  std::shared_ptr<ui::TextContainer> container;
  std::optional<CacheKey> cacheKey;
  QRectF textRect;
  QRectF visibleRect;
};

namespace textfield {

inline QString flag(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Lays the text out in a fresh text system as wide as the frame and draws it at the
// frame's origin into the current painter.
void drawText(const basis::AttributedString& text, const QRectF& frame, double lineFragmentPadding);

} // namespace textfield

} // namespace zentact
