// Wrapped sizing: the field measures itself at a width it derives from its frame, its
// constraints and its ancestors; a non-wrapping editable field fills in what the
// windowing layer's single-line size leaves unusable. Inside a flow-layout container the
// container owns the frame: invalidations go to the container, and while the user types
// the row is settled at once with the field editor's scroll position held.

#include "CorvaneAppKit/TextFields/CQTextField+Internal.h"

#include "CorvaneAppKit/Collections/CQFlowLayoutView.h"

#include "Kitwork/NSView+FieldEditor.h"

#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/CATransaction/Transaction.h"
#include "basis/notify/NotificationCenter.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/scroll/ClipView.h"
#include "ui/window/Window.h"

#include <QFontMetricsF>

#include <cmath>
#include <limits>

namespace zentact {

namespace {

constexpr double kGreatest = std::numeric_limits<double>::max();
constexpr double kNoMetric = ui::View::kNoIntrinsicMetric;

bool positiveFinite(double value) {
  return value > 0 && std::isfinite(value);
}

QString sizeText(const QSizeF& size) {
  return QStringLiteral("(%1, %2)").arg(size.width(), 0, 'f', 1).arg(size.height(), 0, 'f', 1);
}

double widerOf(const ui::View& view) {
  return std::max(view.bounds().width(), view.frame().width());
}

} // namespace

void CQTextField::layoutDebug(const std::function<QString()>& message) const {
  if (!enableLayoutDebugLogging) return;
  logwell.debugLog([&] { return QStringLiteral("CQTextField LayoutDebug: ") + message(); });
}

bool CQTextField::keepsOneLine() const {
  return usesSingleLineMode() || (cell() && cell()->usesSingleLineMode()) ||
         maximumNumberOfLines() == 1;
}

// --- measurement widths

std::optional<double> CQTextField::constraintDerivedWidth() const {
  ui::View* container = superview();
  if (!container || translatesAutoresizingMaskIntoConstraints()) return std::nullopt;
  const double c = widerOf(*container);
  if (!positiveFinite(c)) return std::nullopt;
  std::vector<std::shared_ptr<ui::LayoutConstraint>> all;
  for (const auto* list : {&constraints(), &container->constraints()})
    all.insert(all.end(), list->begin(), list->end());
  std::vector<std::shared_ptr<ui::LayoutConstraint>> equal;
  for (const auto& constraint : all) {
    if (constraint->isActive() && constraint->relation() == ui::LayoutRelation::equal)
      equal.push_back(constraint);
  }
  using A = ui::LayoutAttribute;
  const auto is = [](const ui::LayoutItem* item, const ui::View* view) { return item == view; };
  std::optional<double> width;
  for (const auto& k : equal) {
    const ui::LayoutItem* first = k->firstItem();
    const ui::LayoutItem* second = k->secondItem();
    if (is(first, this) && !second && k->firstAttribute() == A::width &&
        k->secondAttribute() == A::notAnAttribute)
      width = k->constant();
    else if (is(first, this) && is(second, container) && k->firstAttribute() == A::width &&
             k->secondAttribute() == A::width)
      width = k->constant() + k->multiplier() * c;
    else if (is(first, container) && is(second, this) && k->firstAttribute() == A::width &&
             k->secondAttribute() == A::width && k->multiplier() != 0)
      width = (c - k->constant()) / k->multiplier();
  }
  if (width && positiveFinite(*width)) return width;
  std::optional<double> leading, trailing;
  for (const auto& k : equal) {
    const A a = k->firstAttribute();
    if (a != k->secondAttribute()) continue;
    const bool leadingEdge = a == A::left || a == A::leading;
    const bool trailingEdge = a == A::right || a == A::trailing;
    if (is(k->firstItem(), this) && is(k->secondItem(), container)) {
      if (leadingEdge) leading = k->constant();
      if (trailingEdge) trailing = -k->constant();
    } else if (is(k->firstItem(), container) && is(k->secondItem(), this)) {
      if (leadingEdge) leading = -k->constant();
      if (trailingEdge) trailing = k->constant();
    }
  }
  if (leading && trailing) {
    const double r = c - *leading - *trailing;
    if (positiveFinite(r)) return r;
  }
  return std::nullopt;
}

std::optional<double> CQTextField::ancestorMeasurementWidth() const {
  if (!superview()) return std::nullopt;
  for (ui::View* v = superview()->superview(); v; v = v->superview()) {
    const double w = widerOf(*v);
    if (positiveFinite(w)) return w;
  }
  return std::nullopt;
}

double CQTextField::wrappingMeasurementWidth() const {
  for (const std::optional<double>& candidate :
       {std::optional(bounds().width()), std::optional(frame().width()),
        std::optional(preferredMaxLayoutWidth()), constraintDerivedWidth(),
        ancestorMeasurementWidth()}) {
    if (candidate && positiveFinite(*candidate)) return *candidate;
  }
  return 1;
}

QRectF CQTextField::wrappedMeasurementBounds() const {
  double width = 0;
  if (keepsOneLine()) {
    width = kGreatest;
  } else if (preferredMaxLayoutWidth() > 0) {
    width = preferredMaxLayoutWidth();
  } else {
    width = constraintDerivedWidth().value_or(bounds().width());
    if (width == 0) {
      width = superview() ? widerOf(*superview()) : 0;
      if (width == 0) width = ancestorMeasurementWidth().value_or(0);
      if (width == 0) {
        if (ui::TextView* editor = getFieldEditor(*this);
            editor && positiveFinite(editor->frame().width()))
          width = editor->frame().width();
      }
      if (width == 0) width = 5000;
    }
  }
  return QRectF(bounds().topLeft(), QSizeF(width, kGreatest));
}

std::optional<double> CQTextField::editorMeasuredHeight(double measurementWidth) const {
  ui::TextView* editor = activeFieldEditor();
  if (!editor || !editor->textContainer() || !editor->layoutManager()) return std::nullopt;
  const double editorWidth = editor->frame().width();
  if (positiveFinite(measurementWidth) && std::isfinite(editorWidth) &&
      std::abs(editorWidth - measurementWidth) > 20) {
    layoutDebug([&] {
      return QStringLiteral(
                 "ignore editor-height fallback: editorWidth=%1 measurementWidth=%2 delta=%3")
          .arg(editorWidth)
          .arg(measurementWidth)
          .arg(std::abs(editorWidth - measurementWidth));
    });
    return std::nullopt;
  }
  editor->layoutManager()->ensureLayoutForTextContainer(editor->textContainer());
  const double used =
      editor->layoutManager()->usedRectForTextContainer(editor->textContainer()).height();
  if (!positiveFinite(used)) return std::nullopt;
  return std::ceil(used + std::max(0.0, 2 * editor->textContainerInset().height()));
}

// --- the two regimes

QSizeF CQTextField::intrinsicContentSize() const {
  const QSizeF platform = TextField::intrinsicContentSize();
  if (cell() && cell()->wraps()) return wrappedIntrinsicSize(wrappedMeasurementBounds(), true);
  if (isEditable()) return nonWrappingIntrinsicSize(platform);
  return wrappedIntrinsicSize(wrappedMeasurementBounds(), false);
}

QSizeF CQTextField::wrappedIntrinsicSize(const QRectF& rect, bool cellWraps) const {
  auto& self = const_cast<CQTextField&>(*this);
  QSizeF size = cell() ? cell()->cellSizeForBounds(rect) : QSizeF();
  double height = size.height();
  if (cellWraps) {
    if (const auto editorHeight = editorMeasuredHeight(rect.width()))
      height = std::max(height, *editorHeight);
  }
  double width = size.width();
  double result = 0;
  bool hasPlaceholderWidth = false;
  const std::optional<QString> placeholder = self.effectivePlaceholderText();
  if (attributedStringValue().length() == 0 && placeholder) {
    if (const auto pw = measuredWidth(*placeholder, self.placeholderFont())) {
      width = result = *pw;
      hasPlaceholderWidth = true;
    }
  }
  const double p = preferredMinLayoutWidth;
  if (p > 0 && p > width) {
    if (p != rect.width()) {
      height = cell() ? cell()->cellSizeForBounds(QRectF(0, 0, p, kGreatest)).height() : 0;
      if (cellWraps) {
        if (const auto editorHeight = editorMeasuredHeight(p))
          height = std::max(height, *editorHeight);
      }
    }
    result = p;
  } else if (!hasPlaceholderWidth) {
    result = p > 0 && keepsOneLine() ? std::ceil(width) : kNoMetric;
  } else if (isEditable() && !flowContainer()) {
    result = kNoMetric;
  }
  QSizeF answer(result, height);
  if (zeroHeightWhenEmptyOrHidden &&
      (isHidden() || (attributedStringValue().length() == 0 && !placeholder)))
    answer = QSizeF(0, 0);
  if (minimumIntrinsicHeightFloor_ > 0 && !isHidden())
    answer.setHeight(std::max(answer.height(), minimumIntrinsicHeightFloor_));
  return answer;
}

QSizeF CQTextField::nonWrappingIntrinsicSize(const QSizeF& platform) const {
  auto& self = const_cast<CQTextField&>(*this);
  const bool unusable =
      !std::isfinite(platform.width()) || platform.width() <= 4 || platform.width() == kNoMetric;
  double width = platform.width();
  if (unusable) {
    if (preferredMinLayoutWidth > 0) {
      width = preferredMinLayoutWidth;
    } else if (const auto text = self.textForMeasurement()) {
      if (const auto measured = measuredWidth(*text, fontForMeasurement())) width = *measured;
    }
  } else if (preferredMinLayoutWidth > 0) {
    width = std::max(platform.width(), preferredMinLayoutWidth);
  }
  double height = platform.height();
  if (!positiveFinite(height)) {
    const QFontMetricsF metrics(fontForMeasurement());
    height = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
  }
  if (minimumIntrinsicHeightFloor_ > 0 && !isHidden())
    height = std::max(height, minimumIntrinsicHeightFloor_);
  if (!unusable && (attributedStringValue().length() > 0 || !self.effectivePlaceholderText()))
    return platform;
  return {width, height};
}

// --- measurement queries of the text

std::optional<QString> CQTextField::textForMeasurement() {
  if (ui::TextView* editor = activeFieldEditor(); editor && !editor->string().isEmpty())
    return editor->string();
  if (auto text = valueText()) return text;
  return effectivePlaceholderText();
}

QFont CQTextField::placeholderFont() {
  if (const auto placeholder = effectivePlaceholderAttributedString();
      placeholder && placeholder->length() > 0) {
    if (const auto font =
            attributed::fontFromValue(placeholder->attribute(attributed::kFontAttribute, 0)))
      return *font;
  }
  return font();
}

QFont CQTextField::fontForMeasurement() const {
  if (ui::TextView* editor = activeFieldEditor()) {
    if (const auto font =
            attributed::fontFromValue(editor->typingAttributes().value(attributed::kFontAttribute)))
      return *font;
    return editor->font();
  }
  const basis::AttributedString value = attributedStringValue();
  if (value.length() > 0) {
    if (const auto font = attributed::fontFromValue(value.attribute(attributed::kFontAttribute, 0)))
      return *font;
  }
  return font();
}

std::optional<double> CQTextField::measuredWidth(const QString& text, const QFont& font) {
  const double width = std::ceil(attributed::measuredSize(text, font).width()) + 2;
  if (width > 0 && std::isfinite(width)) return width;
  return std::nullopt;
}

// --- frame changes and invalidation

bool CQTextField::syncPreferredMaxLayoutWidth(double width) {
  if (!cell() || !cell()->wraps() || keepsOneLine() || flowContainer() || !positiveFinite(width))
    return false;
  if (std::abs(preferredMaxLayoutWidth() - width) < 0.5) return false;
  setPreferredMaxLayoutWidth(width);
  return true;
}

bool CQTextField::shouldInvalidateIntrinsic(const QSizeF& previous, const QSizeF& now) const {
  if (isHidden()) {
    layoutDebug([] { return QStringLiteral("skip intrinsic invalidation: hidden field"); });
    return false;
  }
  if (!cell() || !cell()->wraps()) {
    layoutDebug([] { return QStringLiteral("skip intrinsic invalidation: non-wrapped cell"); });
    return false;
  }
  if (previous.width() == now.width()) {
    layoutDebug([&] {
      return QStringLiteral("skip intrinsic invalidation: width unchanged (%1)")
          .arg(previous.width());
    });
    return false;
  }
  if (flowContainer()) {
    layoutDebug([] {
      return QStringLiteral("skip intrinsic invalidation: frame managed by CQFlowLayoutView");
    });
    return false;
  }
  return true;
}

void CQTextField::setFrameSize(const QSizeF& size) {
  const QSizeF previous = frame().size();
  // The windowing layer's field re-measures on every width change; this field decides
  // itself below whether a change is worth a new intrinsic size.
  isSettingFrame_ = true;
  TextField::setFrameSize(size);
  isSettingFrame_ = false;
  frameSizeDidChange(previous, size);
}

// Frames that the constraint solver assigns arrive here, not through setFrameSize.
void CQTextField::setFrame(const QRectF& rect) {
  const QSizeF previous = frame().size();
  const bool nested = isSettingFrame_;
  isSettingFrame_ = true;
  TextField::setFrame(rect);
  isSettingFrame_ = nested;
  if (!nested && previous != rect.size()) frameSizeDidChange(previous, rect.size());
}

void CQTextField::frameSizeDidChange(const QSizeF& previous, const QSizeF& size) {
  const bool didSync = syncPreferredMaxLayoutWidth(size.width());
  if (!superview() || !window()) return;
  const bool should = shouldInvalidateIntrinsic(previous, size);
  const bool syncInvalidates = didSync && !flowContainer() && !isHidden();
  layoutDebug([&] {
    return QStringLiteral("setFrameSize prev=") + sizeText(previous) + QStringLiteral(" new=") +
           sizeText(size) + QStringLiteral(" wraps=") + textfield::flag(cell() && cell()->wraps()) +
           QStringLiteral(" isEditing=") + textfield::flag(isEditing_) +
           QStringLiteral(" didSyncPreferredMax=") + textfield::flag(didSync) +
           QStringLiteral(" shouldInvalidateIntrinsic=") + textfield::flag(should) +
           QStringLiteral(" superview=") +
           (superview() ? superview()->layoutDescription() : QStringLiteral("nil"));
  });
  if (should || syncInvalidates) invalidateIntrinsicContentSize();
  if (isEditing_) configureFieldEditorForWrapping();
  Transaction::disableAnimations([&] { updateBorderLayerFrame(); });
}

void CQTextField::invalidateIntrinsicContentSize() {
  if (isSettingFrame_) return;
  TextField::invalidateIntrinsicContentSize();
  if (isForwardingFlowLayoutInvalidation_ || isHidden()) return;
  CQFlowLayoutView* container = flowContainer();
  if (!container) return;
  isForwardingFlowLayoutInvalidation_ = true;
  layoutDebug([] {
    return QStringLiteral(
        "invalidateIntrinsicContentSize: forwarding to CQFlowLayoutView.invalidateFlowLayout()");
  });
  container->invalidateFlowLayoutMetrics();
  isForwardingFlowLayoutInvalidation_ = false;
}

void CQTextField::requestWrappedLayoutUpdate() {
  if (isHidden() || !cell() || !cell()->wraps()) return;
  if (CQFlowLayoutView* container = flowContainer()) {
    layoutDebug([] {
      return QStringLiteral(
          "requestWrappedLayoutUpdate: forwarding to CQFlowLayoutView.invalidateFlowLayout()");
    });
    container->invalidateFlowLayoutMetrics();
    settleFlowRowForActiveEdit(*container);
    return;
  }
  layoutDebug([] {
    return QStringLiteral("requestWrappedLayoutUpdate: invalidating intrinsic content size");
  });
  invalidateIntrinsicContentSize();
}

void CQTextField::configureFieldEditorForWrapping() {
  if (!cell() || !cell()->wraps() || keepsOneLine()) return;
  ui::TextView* editor = wrappingFieldEditor(true);
  if (!editor) return;
  const double width = wrappingMeasurementWidth();
  editor->setMinSize(QSizeF(0, 0));
  editor->setMaxSize(QSizeF(width, kGreatest));
  editor->setHorizontallyResizable(false);
  editor->setVerticallyResizable(true);
  if (ui::TextContainer* container = editor->textContainer()) {
    container->setWidthTracksTextView(true);
    container->setHeightTracksTextView(false);
    container->setSize(QSizeF(width, kGreatest));
    if (container->maximumNumberOfLines() != maximumNumberOfLines())
      container->setMaximumNumberOfLines(maximumNumberOfLines());
  }
}

// --- the row while typing

void CQTextField::settleFlowRowForActiveEdit(CQFlowLayoutView& container) {
  if (!isEditing_ || !activeFieldEditor() || isSettlingFlowLayoutForActiveEdit_) return;
  isSettlingFlowLayoutForActiveEdit_ = true;
  layoutDebug([] {
    return QStringLiteral(
        "requestWrappedLayoutUpdate: settling flow row for the keystroke being typed");
  });
  container.layoutSubtreeIfNeeded();
  restoreEditorScrollOrigin();
  installEditorScrollGuard();
  isSettlingFlowLayoutForActiveEdit_ = false;
}

ui::ClipView* CQTextField::editorClipView() const {
  ui::TextView* editor = activeFieldEditor();
  return editor ? dynamic_cast<ui::ClipView*>(editor->superview()) : nullptr;
}

void CQTextField::installEditorScrollGuard() {
  if (!cell() || !cell()->wraps()) return;
  ui::ClipView* clip = editorClipView();
  if (!clip) return;
  if (observedEditorClipView_.lock().get() == clip) return;
  tearDownEditorScrollGuard();
  clip->setPostsBoundsChangedNotifications(true);
  observedEditorClipView_ = clip->weak_from_this();
  editorScrollGuardRestingOriginX_ = clip->bounds().x();
  std::weak_ptr<ui::View> weak = weak_from_this();
  editorScrollGuardObserver_ = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(ui::kViewBoundsDidChangeNotification), static_cast<const ui::View*>(clip),
      [weak](const basis::Notification&) {
        if (const auto view = weak.lock())
          static_cast<CQTextField&>(*view).restoreEditorScrollOrigin();
      });
}

void CQTextField::restoreEditorScrollOrigin() {
  if (isRestoringEditorScrollOrigin_ || !editorScrollGuardRestingOriginX_) return;
  ui::ClipView* clip = editorClipView();
  if (!clip) return;
  if (std::abs(clip->bounds().x() - *editorScrollGuardRestingOriginX_) <= 0.01) return;
  isRestoringEditorScrollOrigin_ = true;
  clip->setBoundsOrigin(QPointF(*editorScrollGuardRestingOriginX_, clip->bounds().y()));
  isRestoringEditorScrollOrigin_ = false;
}

void CQTextField::tearDownEditorScrollGuard() {
  editorScrollGuardObserver_ = {};
  observedEditorClipView_.reset();
  editorScrollGuardRestingOriginX_.reset();
}

// --- the hierarchy

void CQTextField::viewDidMoveToSuperview() {
  TextField::viewDidMoveToSuperview();
  if (!superview()) return;
  if (!isHiddenOrHasHiddenAncestor() && cell() && cell()->wraps()) invalidateIntrinsicContentSize();
  if (ui::Window* w = window()) w->invalidateCursorRectsForView(this);
}

} // namespace zentact

namespace zentact {

CQFlowLayoutView* CQTextField::flowContainer() const {
  for (ui::View* v = superview(); v; v = v->superview()) {
    if (auto* container = dynamic_cast<CQFlowLayoutView*>(v)) return container;
  }
  return nullptr;
}

} // namespace zentact
