#include "Kitwork/NSView+Hierarchy.h"

#include "ui/layout/VisualFormat.h"
#include "ui/scroll/ScrollView.h"

namespace zentact {

std::optional<QString> identifierString(const ui::View& view) {
  if (view.identifier().isEmpty()) return std::nullopt;
  return view.identifier();
}

void setIdentifierString(ui::View& view, const std::optional<QString>& identifier) {
  view.setIdentifier(identifier.value_or(QString()));
}

double height(const ui::View& view) {
  return view.frame().height();
}

void setHeight(ui::View& view, double height) {
  const QRectF f = view.frame();
  view.setFrame(QRectF(f.topLeft(), QSizeF(f.width(), height)));
}

double width(const ui::View& view) {
  return view.frame().width();
}

void setWidth(ui::View& view, double width) {
  const QRectF f = view.frame();
  view.setFrame(QRectF(f.topLeft(), QSizeF(width, f.height())));
}

QSizeF size(const ui::View& view) {
  return view.frame().size();
}

void setSize(ui::View& view, const QSizeF& size) {
  setWidth(view, size.width());
  setHeight(view, size.height());
}

void addSubviews(ui::View& view, const std::vector<std::shared_ptr<ui::View>>& subviews) {
  for (const auto& subview : subviews) view.addSubview(subview);
}

void removeSubviews(ui::View& view) {
  const auto snapshot = view.subviews();
  for (const auto& subview : snapshot) subview->removeFromSuperview();
}

ui::View& farthestAncestor(ui::View& view) {
  ui::View* current = &view;
  while (ui::View* super = current->superview()) {
    if (super->className() == QLatin1String("NSThemeFrame")) break;
    current = super;
  }
  return *current;
}

ui::ScrollView* embeddedScrollView(const ui::View& view) {
  for (const auto& subview : view.subviews()) {
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(subview.get())) return scroll;
    if (auto* deep = embeddedScrollView(*subview)) return deep;
  }
  return nullptr;
}

ui::LayoutConstraintPtr constrain(ui::View& view, ui::View* item, ui::LayoutAttribute attribute,
                                  ui::View* toItem, ui::LayoutAttribute toItemAttribute,
                                  double multiplier, double constant) {
  auto constraint = ui::LayoutConstraint::make(item, attribute, ui::LayoutRelation::equal, toItem,
                                               toItemAttribute, multiplier, constant);
  view.addConstraint(constraint);
  return constraint;
}

void constrain(ui::View& view, const QMap<QString, ui::View*>& views, const QString& format) {
  QMap<QString, ui::LayoutItem*> items;
  for (auto it = views.begin(); it != views.end(); ++it) {
    it.value()->setTranslatesAutoresizingMaskIntoConstraints(false);
    items.insert(it.key(), it.value());
  }
  view.addConstraints(ui::constraintsWithVisualFormat(format, {}, items));
}

void enableFlexibleCompression(ui::View& view) {
  view.setContentCompressionResistancePriority(499, ui::LayoutOrientation::horizontal);
  view.setContentCompressionResistancePriority(499, ui::LayoutOrientation::vertical);
}

} // namespace zentact
