#pragma once
// ui::ClipView: the window onto a scroll view's document. Scrolling is the clip view's
// bounds origin moving over the document view, in the document's coordinates: y grows
// upwards unless the document is flipped (the clip view takes the document's
// flippedness), so an unflipped document scrolled to origin y 0 shows its bottom.
// Magnification shrinks the bounds against the frame.
//
// Threads: main thread only.

#include "ui/appearance/Appearance.h"
#include "ui/view/View.h"

namespace ui {

class ClipView : public View {
public:
  explicit ClipView(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("NSClipView"); }
  bool isFlipped() const override;

  View* documentView() const { return document_.get(); }
  void setDocumentView(std::shared_ptr<View> view);
  // The part of the document shown, in the document's coordinates.
  QRectF documentVisibleRect() const;
  // Moves the bounds origin there, kept within the document (and the scroll view's
  // content insets).
  void scrollToPoint(const QPointF& point);
  // The nearest origin to the proposed one that keeps the document in view.
  QRectF constrainBoundsRect(const QRectF& proposed) const;
  // Distances the document may scroll beyond its edges (the scroll view's insets).
  EdgeInsets contentInsets() const { return insets_; }
  void setContentInsets(const EdgeInsets& insets) { insets_ = insets; }

  // Whether the clip view fills its bounds with backgroundColor under the document. Off
  // by default: scroll views here draw no background, and the window shows through.
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws);
  Color backgroundColor() const { return background_; }
  void setBackgroundColor(const Color& color);
  // Whether scrolling may move the pixels already drawn instead of drawing them again.
  // The host repaints what scrolls either way; the setting is kept so that code that
  // replaces a clip view can carry it over.
  bool copiesOnScroll() const { return copiesOnScroll_; }
  void setCopiesOnScroll(bool copies) { copiesOnScroll_ = copies; }

  bool isOpaque() const override;
  void draw(const QRectF& dirtyRect) override;
  void willRemoveSubview(View* subview) override;

private:
  std::shared_ptr<View> document_;
  EdgeInsets insets_;
  Color background_ = Color::controlBackgroundColor();
  bool drawsBackground_ = false;
  bool copiesOnScroll_ = true;
};

} // namespace ui
