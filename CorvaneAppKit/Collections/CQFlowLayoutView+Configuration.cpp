// CQFlowLayoutView: initial priorities and clipping, and the layout debug log.

#include "CorvaneAppKit/Collections/CQFlowLayoutView.h"

#include "Fundex/CALayer/Layer.h"
#include "Kitwork/NSView+Hierarchy.h"

namespace zentact {

void CQFlowLayoutView::configureFlowView() {
  setContentHuggingPriority(250, ui::LayoutOrientation::horizontal);
  setContentCompressionResistancePriority(250, ui::LayoutOrientation::horizontal);
  setContentHuggingPriority(750, ui::LayoutOrientation::vertical);
  setContentCompressionResistancePriority(1000, ui::LayoutOrientation::vertical);
  updateClippingBehavior();
}

void CQFlowLayoutView::updateClippingBehavior() {
  if (clipsContentToBounds_) {
    setWantsLayer(true);
    if (layer()) layer()->setMasksToBounds(true);
  } else if (layer()) {
    layer()->setMasksToBounds(false);
  }
}

void CQFlowLayoutView::emitLayoutDebugLog(const std::function<QString()>& message) const {
  if (!enableLayoutDebugLogging_) return;
  logwell_.debugLog([&] {
    const QString identifier = identifierString(*this).value_or(QString()).trimmed();
    if (identifier.isEmpty()) return QStringLiteral("CQFlowLayoutView LayoutDebug: ") + message();
    return QStringLiteral("CQFlowLayoutView LayoutDebug[") + identifier + QStringLiteral("]: ") +
           message();
  });
}

std::optional<QString> CQFlowLayoutView::resolvedTrimmedIdentifierStringFor(const ui::View& view) {
  const QString trimmed = identifierString(view).value_or(QString()).trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

std::optional<QString> CQFlowLayoutView::resolvedNearestAncestorIdentifierStringFor(
    const ui::View& view) {
  for (const ui::View* v = view.superview(); v; v = v->superview())
    if (auto identifier = resolvedTrimmedIdentifierStringFor(*v)) return identifier;
  return std::nullopt;
}

std::optional<QString> CQFlowLayoutView::resolvedPlaceholderDebugStringFor(const ui::View& view) {
  const auto* field = dynamic_cast<const ui::TextField*>(&view);
  if (!field) return std::nullopt;
  const ui::TextFieldCell* cell = field->cell();
  const std::optional<basis::AttributedString>& styled = field->placeholderAttributedString();
  const QString candidates[] = {
      styled ? styled->string() : QString(),
      field->placeholderString(),
      cell && cell->placeholderAttributedString() ? cell->placeholderAttributedString()->string()
                                                  : QString(),
      cell ? cell->placeholderString() : QString(),
  };
  for (const QString& candidate : candidates)
    if (!candidate.isEmpty()) return candidate;
  return std::nullopt;
}

QString CQFlowLayoutView::resolvedLayoutDebugNameFor(const ui::View& view) {
  QString name = view.className();
  // The bare class name, without the module a kit class is registered under.
  name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
  QStringList parts;
  if (auto identifier = resolvedTrimmedIdentifierStringFor(view))
    parts << QStringLiteral("id=") + *identifier;
  else if (auto owner = resolvedNearestAncestorIdentifierStringFor(view))
    parts << QStringLiteral("owner=") + *owner;
  if (auto placeholder = resolvedPlaceholderDebugStringFor(view))
    parts << QStringLiteral("placeholder=") + *placeholder;
  if (parts.isEmpty()) return name;
  return name + QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString CQFlowLayoutView::debugText(const QRectF& r) {
  return QStringLiteral("{{%1, %2}, {%3, %4}}")
      .arg(QString::number(r.x()), QString::number(r.y()), QString::number(r.width()),
           QString::number(r.height()));
}

QString CQFlowLayoutView::debugText(const QSizeF& s) {
  return QStringLiteral("{%1, %2}").arg(QString::number(s.width()), QString::number(s.height()));
}

} // namespace zentact
