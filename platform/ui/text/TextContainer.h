#pragma once
// ui::TextContainer: the region a layout manager lays text into. Its size bounds the
// lines (width) and the text (height; the greatest finite value means unbounded); each
// line fragment is inset by lineFragmentPadding on both sides. A container of another
// shape is a subclass that answers lineFragmentRect differently: the layout manager
// asks it for each paragraph's fragment and lays the paragraph's lines at the x and
// within the width it answers.
//
// Main thread only. A container belongs to at most one layout manager, which holds it.

#include <QRectF>
#include <QSizeF>

#include <limits>

namespace ui {

class LayoutManager;
class TextView;

inline constexpr double kGreatestFiniteMagnitude = std::numeric_limits<double>::max();

class TextContainer {
public:
  explicit TextContainer(const QSizeF& size = {kGreatestFiniteMagnitude, kGreatestFiniteMagnitude});
  virtual ~TextContainer();
  TextContainer(const TextContainer&) = delete;
  TextContainer& operator=(const TextContainer&) = delete;

  QSizeF size() const { return size_; }
  void setSize(const QSizeF& size);
  double lineFragmentPadding() const { return padding_; }
  void setLineFragmentPadding(double padding);
  // 0: no limit.
  int maximumNumberOfLines() const { return maximumLines_; }
  void setMaximumNumberOfLines(int lines);
  // Whether the container follows the width (height) of its text view.
  bool widthTracksTextView() const { return widthTracks_; }
  void setWidthTracksTextView(bool tracks) { widthTracks_ = tracks; }
  bool heightTracksTextView() const { return heightTracks_; }
  void setHeightTracksTextView(bool tracks) { heightTracks_ = tracks; }

  LayoutManager* layoutManager() const { return manager_; }
  TextView* textView() const { return textView_; }

  // Whether every line fragment is the proposed one (lineFragmentRect not overridden).
  virtual bool isSimpleRectangularTextContainer() const { return true; }
  // The fragment a line proposed at proposedRect (container coordinates, y down) may
  // use, for the character at characterIndex; an empty rectangle when none fits. The
  // default clips the proposal to the container's width.
  virtual QRectF lineFragmentRect(const QRectF& proposedRect, qsizetype characterIndex) const;

protected:
  // Tells the layout manager that the container's shape changed.
  void containerChangedGeometry();

private:
  friend class LayoutManager;
  friend class TextView;
  QSizeF size_;
  double padding_ = 5;
  int maximumLines_ = 0;
  bool widthTracks_ = false;
  bool heightTracks_ = false;
  LayoutManager* manager_ = nullptr;
  TextView* textView_ = nullptr;
};

} // namespace ui
