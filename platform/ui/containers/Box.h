#pragma once
// ui::Box: a content view inside an optional border and title, or a separator line.
// The content view fills the box less the border, the title band and the content
// margins; a custom box draws its fill and border colours with its corner radius.
//
// Threads: main thread only.

#include "ui/appearance/Appearance.h"
#include "ui/view/View.h"

namespace ui {

class Box : public View {
public:
  enum class BoxType { primary = 0, separator = 2, custom = 4 };
  enum class TitlePosition { noTitle = 0, aboveTop = 1, atTop = 2 };
  static constexpr double kTitleHeight = 16;

  explicit Box(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("NSBox"); }
  bool isFlipped() const override { return true; }

  BoxType boxType() const { return type_; }
  void setBoxType(BoxType type);
  const QString& title() const { return title_; }
  void setTitle(const QString& title);
  TitlePosition titlePosition() const { return titlePosition_; }
  void setTitlePosition(TitlePosition position);
  bool isTransparent() const { return transparent_; }
  void setTransparent(bool transparent);
  Color fillColor() const { return fill_; }
  void setFillColor(const Color& color);
  Color borderColor() const { return border_; }
  void setBorderColor(const Color& color);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  QSizeF contentViewMargins() const { return margins_; }
  void setContentViewMargins(const QSizeF& margins);

  View* contentView() const { return content_.get(); }
  void setContentView(std::shared_ptr<View> view);
  // Where the content view goes.
  QRectF contentRect() const;

  void layout() override;
  void draw(const QRectF& dirtyRect) override;

private:
  void placeContent();

  std::shared_ptr<View> content_;
  BoxType type_ = BoxType::primary;
  QString title_;
  TitlePosition titlePosition_ = TitlePosition::atTop;
  bool transparent_ = false;
  Color fill_;
  Color border_ = Color::separatorColor();
  double borderWidth_ = 1;
  double cornerRadius_ = 0;
  QSizeF margins_{5, 5};
};

} // namespace ui
