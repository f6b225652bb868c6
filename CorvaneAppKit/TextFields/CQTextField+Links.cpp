// The link rectangle over the field's text, and the clickable link runs of its
// attributed value with their private hit-testing copy of the text.

#include "CorvaneAppKit/TextFields/CQTextField+Internal.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "ui/appearance/Appearance.h"
#include "ui/events/Cursor.h"
#include "ui/events/EventMonitor.h"
#include "ui/window/Window.h"

#include <cmath>
#include <limits>

namespace zentact {

namespace {

using Attributes = basis::AttributedString::Attributes;
using Type = ui::Event::Type;

constexpr unsigned kLinkTrackingOptions = ui::TrackingArea::kMouseEnteredAndExited |
                                          ui::TrackingArea::kCursorUpdate |
                                          ui::TrackingArea::kActiveAlways;
static_assert(kLinkTrackingOptions == 133);

constexpr double kGreatest = std::numeric_limits<double>::max();
constexpr basis::TextRange kNoSelection{basis::kNotFound, 0};

std::size_t hashOf(const basis::AttributedString& text) {
  return qHash(text.string()) ^ (static_cast<std::size_t>(text.length()) << 1);
}

} // namespace

Attributes CQTextField::attributesForLink(const QFont& font, const std::optional<QString>& link,
                                          const std::optional<QColor>& color, bool underlined) {
  Attributes attributes{{attributed::kFontAttribute, attributed::fontValue(font)}};
  if (color)
    attributes.insert(attributed::kForegroundColorAttribute, attributed::colorValue(*color));
  if (underlined)
    attributes.insert(attributed::kUnderlineStyleAttribute,
                      basis::Value(attributed::kSingleLineStyle));
  if (link) attributes.insert(attributed::kLinkAttribute, basis::Value(*link));
  return attributes;
}

Attributes CQTextField::attributesForLink(const std::optional<QString>& link,
                                          const std::optional<QColor>& color,
                                          bool underlined) const {
  return attributesForLink(font(), link, color, underlined);
}

Attributes CQTextField::attributesForLink(const std::optional<QString>& link) const {
  return attributesForLink(link, ui::Color::linkColor().resolved(effectiveAppearance()), true);
}

void CQTextField::calcLinkCursorRect(bool forEditing, bool clickable, bool hoverLinks,
                                     const QSizeF& textInset) {
  clearLinkCursorRect();
  const QRectF drawing = cell() ? cell()->drawingRectForBounds(bounds()) : bounds();
  const double available = std::max(0.0, drawing.width() - 2 * textInset.width());
  double textWidth = 0, height = 0;
  bool storedClickable = clickable;
  if (forEditing) {
    textWidth = std::ceil(available);
    height = drawing.height();
    storedClickable = false;
  } else {
    QSizeF measured;
    if (cell() && cell()->hasAttributedValue()) {
      measured = attributed::measuredSize(cell()->attributedStringValue(), available);
    } else if (!stringValue().isEmpty()) {
      Attributes plain{{attributed::kFontAttribute, attributed::fontValue(font())}};
      measured = attributed::measuredSize(basis::AttributedString(stringValue(), plain), available);
    }
    textWidth = std::ceil(measured.width());
    const double h = 2 * textInset.height() + std::ceil(measured.height());
    height = h > 0 ? std::max(h, std::ceil(drawing.height())) : drawing.height();
  }
  linkClickable_ = storedClickable;
  linkHoverEnabled_ = hoverLinks;
  linkRect_ = QRectF(drawing.x(), drawing.y(), 2 * textInset.width() + textWidth, height);
  linkDisabled_ = false;
  if (ui::Window* w = window()) w->invalidateCursorRectsForView(this);
  if (linkClickable_) updateLinkInteractionTrackingArea();
  updateEventMonitoring();
}

void CQTextField::clearLinkCursorRectState() {
  if (linkHovering_) {
    linkHovering_ = false;
    if (onLinkInteractionHoverChanged) onLinkInteractionHoverChanged(false);
  }
  if (linkTrackingArea_) removeTrackingArea(linkTrackingArea_.get());
  linkTrackingArea_.reset();
  linkClickable_ = linkHoverEnabled_ = linkPressStartedInClickableRect_ = linkDisabled_ = false;
  linkRect_ = QRectF();
  if (ui::Window* w = window(); w && !isDeinitializing_) w->invalidateCursorRectsForView(this);
}

void CQTextField::clearLinkCursorRect() {
  clearLinkCursorRectState();
  updateEventMonitoring();
}

void CQTextField::updateLinkInteractionTrackingArea() {
  if (linkRect_.isNull()) return;
  if (linkTrackingArea_ && linkTrackingArea_->rect() == linkRect_) {
    for (const auto& area : trackingAreas())
      if (area == linkTrackingArea_) return;
  }
  if (linkTrackingArea_) removeTrackingArea(linkTrackingArea_.get());
  auto area = std::make_shared<ui::TrackingArea>(linkRect_, kLinkTrackingOptions);
  std::weak_ptr<ui::View> weak = weak_from_this();
  const auto forward = [weak](void (CQTextField::*handler)(const ui::Event&)) {
    return [weak, handler](const ui::Event& event) {
      if (const auto view = weak.lock()) (static_cast<CQTextField&>(*view).*handler)(event);
    };
  };
  area->mouseEntered = forward(&CQTextField::linkAreaEntered);
  area->mouseExited = forward(&CQTextField::linkAreaExited);
  area->cursorUpdate = forward(&CQTextField::linkAreaCursorUpdate);
  linkTrackingArea_ = area;
  addTrackingArea(std::move(area));
}

bool CQTextField::refreshLinkInteractionDisabled() {
  const bool disabled =
      isLinkInteractionTemporarilyDisabled && isLinkInteractionTemporarilyDisabled();
  if (disabled != linkDisabled_) {
    linkDisabled_ = disabled;
    if (ui::Window* w = window()) w->invalidateCursorRectsForView(this);
  }
  return linkDisabled_;
}

bool CQTextField::pointIsOnField(const QPointF& pointInWindow) const {
  const WindowHitKind kind = classifyWindowHit(pointInWindow).kind;
  return kind == WindowHitKind::editorView || kind == WindowHitKind::field ||
         kind == WindowHitKind::enclosingClipView;
}

bool CQTextField::handleLinkInteractionMouseDown(const ui::Event& event) {
  linkPressStartedInClickableRect_ = false;
  if (event.type != Type::leftMouseDown || !isVisibleForEvents() || !linkClickable_ ||
      refreshLinkInteractionDisabled())
    return false;
  if (!pointIsOnField(event.locationInWindow)) return false;
  if (mouseInRect(convertPointFrom(event.locationInWindow, nullptr), linkRect_)) {
    linkPressStartedInClickableRect_ = true;
    return true;
  }
  if (forwardsMissedLinkInteractionMouseDownToSuperview && superview()) {
    superview()->mouseDown(event);
    return true;
  }
  return false;
}

bool CQTextField::handleLinkInteractionMouseUp(const ui::Event& event) {
  if (event.type != Type::leftMouseUp || !linkPressStartedInClickableRect_) return false;
  if (!isVisibleForEvents()) {
    clearPendingLinkPress();
    return false;
  }
  if (!linkClickable_ || refreshLinkInteractionDisabled()) {
    linkPressStartedInClickableRect_ = false;
    return true;
  }
  if (!pointIsOnField(event.locationInWindow)) {
    clearPendingLinkPress();
    return false;
  }
  if (mouseInRect(convertPointFrom(event.locationInWindow, nullptr), linkRect_) &&
      onLinkInteractionClicked)
    onLinkInteractionClicked();
  linkPressStartedInClickableRect_ = false;
  return true;
}

void CQTextField::linkAreaEntered(const ui::Event& event) {
  if (event.trackingArea != linkTrackingArea_.get()) return;
  if (!linkClickable_ || !linkHoverEnabled_ || refreshLinkInteractionDisabled()) return;
  ui::Cursor::pointingHand().set();
  if (!linkHovering_) {
    linkHovering_ = true;
    if (onLinkInteractionHoverChanged) onLinkInteractionHoverChanged(true);
  }
  if (onLinkInteractionMouseEntered) onLinkInteractionMouseEntered();
}

void CQTextField::linkAreaExited(const ui::Event& event) {
  if (event.trackingArea != linkTrackingArea_.get()) return;
  if (!linkClickable_ || !linkHoverEnabled_) return;
  if (linkHovering_) {
    linkHovering_ = false;
    if (onLinkInteractionHoverChanged) onLinkInteractionHoverChanged(false);
  }
  if (onLinkInteractionMouseExited) onLinkInteractionMouseExited();
}

void CQTextField::linkAreaCursorUpdate(const ui::Event& event) {
  if (event.trackingArea != linkTrackingArea_.get()) return;
  if (linkClickable_ && !refreshLinkInteractionDisabled())
    ui::Cursor::pointingHand().set();
  else
    ui::Cursor::iBeam().set();
}

void CQTextField::resetCursorRects() {
  if (addAttributedLinkCursorRects()) return;
  if (!linkRect_.isNull()) {
    addCursorRect(linkRect_, linkClickable_ && !refreshLinkInteractionDisabled()
                                 ? ui::Cursor::pointingHand()
                                 : ui::Cursor::iBeam());
    return;
  }
  if (isSelectable() || isEditable()) TextField::resetCursorRects();
}

void CQTextField::updateTrackingAreas() {
  TextField::updateTrackingAreas();
  if (linkClickable_ && !linkRect_.isNull()) {
    updateLinkInteractionTrackingArea();
    updateLinkInteractionHoverFromMouseLocation();
  }
}

void CQTextField::endLinkHover() {
  if (!linkHovering_) return;
  linkHovering_ = false;
  if (onLinkInteractionHoverChanged) onLinkInteractionHoverChanged(false);
  if (onLinkInteractionMouseExited) onLinkInteractionMouseExited();
}

void CQTextField::updateLinkInteractionHoverFromMouseLocation() {
  if (!isVisibleForEvents() || !linkClickable_ || !linkHoverEnabled_ ||
      refreshLinkInteractionDisabled()) {
    endLinkHover();
    return;
  }
  const QPointF inWindow = inputEnvironment_->mouseLocation(*window());
  if (pointIsOnField(inWindow) && mouseInRect(convertPointFrom(inWindow, nullptr), linkRect_)) {
    if (linkHovering_) return;
    ui::Cursor::pointingHand().set();
    linkHovering_ = true;
    if (onLinkInteractionHoverChanged) onLinkInteractionHoverChanged(true);
    if (onLinkInteractionMouseEntered) onLinkInteractionMouseEntered();
    return;
  }
  endLinkHover();
}

// --- link runs of the attributed value

CQTextField::LinkTextSystem* CQTextField::attributedLinkTextSystem() {
  const basis::AttributedString text = attributedStringValue();
  if (text.length() == 0) return nullptr;
  const QRectF textRect = cell() ? cell()->drawingRectForBounds(bounds()) : bounds();
  if (!(textRect.width() > 0) || !(textRect.height() > 0)) return nullptr;
  if (!linkTextSystem_) {
    linkTextSystem_ = std::make_unique<LinkTextSystem>();
    auto& system = *linkTextSystem_;
    system.container = std::make_shared<ui::TextContainer>(QSizeF(0, 0));
    system.layoutManager = std::make_shared<ui::LayoutManager>();
    system.layoutManager->setTypesetterBehavior(-1);
    system.storage = std::make_shared<ui::TextStorage>();
    system.storage->addLayoutManager(system.layoutManager);
    system.layoutManager->addTextContainer(system.container);
  }
  LinkTextSystem& system = *linkTextSystem_;
  const QSizeF containerSize = cell() && cell()->isScrollable()
                                   ? QSizeF(kGreatest, std::max(0.0, textRect.height()))
                                   : QSizeF(std::max(0.0, textRect.width()), kGreatest);
  const LinkTextSystem::CacheKey key{text.length(), hashOf(text), containerSize};
  if (!system.cacheKey || *system.cacheKey != key || system.storage->attributedString() != text) {
    system.container->setSize(containerSize);
    system.container->setLineFragmentPadding(2.0);
    system.storage->setAttributedString(text);
    bool cacheable = true;
    // Attachments are laid out anew at every use: their images may change behind the text.
    text.enumerateAttribute(attributed::kAttachmentAttribute, text.fullRange(),
                            [&](const basis::Value& value, basis::TextRange, bool& stop) {
                              if (!value.isNull()) cacheable = false, stop = true;
                            });
    if (cacheable)
      system.cacheKey = key;
    else
      system.cacheKey.reset();
  }
  system.textRect = textRect;
  system.visibleRect =
      superview() ? convertRectFrom(superview()->visibleRect(), superview()) : bounds();
  return &system;
}

std::optional<std::pair<basis::Value, qsizetype>> CQTextField::attributedLink(
    const QPointF& point) {
  LinkTextSystem* system = attributedLinkTextSystem();
  if (!system || system->storage->length() == 0 || !mouseInRect(point, system->textRect))
    return std::nullopt;
  ui::LayoutManager& manager = *system->layoutManager;
  const QPointF inContainer = point - system->textRect.topLeft();
  const qsizetype glyph = manager.glyphIndexForPoint(inContainer, system->container.get());
  if (glyph < 0 || glyph >= manager.numberOfGlyphs()) return std::nullopt;
  const qsizetype index = manager.characterIndexForGlyphAtIndex(glyph);
  const basis::AttributedString& text = system->storage->attributedString();
  if (index < 0 || index >= text.length()) return std::nullopt;
  basis::TextRange range;
  const basis::Value link = text.attribute(attributed::kLinkAttribute, index, &range,
                                           basis::TextRange{index, text.length() - index});
  if (link.isNull()) return std::nullopt;
  const basis::TextRange glyphs = manager.glyphRangeForCharacterRange(range);
  for (QRectF rect :
       manager.rectArrayForGlyphRange(glyphs, kNoSelection, system->container.get())) {
    rect = rect.translated(system->textRect.topLeft()).intersected(system->textRect);
    if (rect.isEmpty()) continue;
    if (mouseInRect(point, rect)) return std::pair{link, index};
  }
  return std::nullopt;
}

bool CQTextField::handleAttributedLinkMouseDown(const ui::Event& event) {
  if (event.type != Type::leftMouseDown) return false;
  if (!isVisibleForEvents()) {
    clearPendingLinkPress();
    return false;
  }
  if (!onAttributedLinkClicked_) return false;
  if (const auto hit = attributedLink(convertPointFrom(event.locationInWindow, nullptr))) {
    attributedLinkMouseDownLink_ = hit->first;
    attributedLinkMouseDownCharIndex_ = hit->second;
    return true;
  }
  attributedLinkMouseDownLink_.reset();
  attributedLinkMouseDownCharIndex_.reset();
  return false;
}

bool CQTextField::handleAttributedLinkMouseUp(const ui::Event& event) {
  if (event.type != Type::leftMouseUp) return false;
  if (!isVisibleForEvents()) {
    clearPendingLinkPress();
    return false;
  }
  if (!attributedLinkMouseDownLink_ || !attributedLinkMouseDownCharIndex_) return false;
  const auto hit = attributedLink(convertPointFrom(event.locationInWindow, nullptr));
  if (hit && hit->first == *attributedLinkMouseDownLink_ && onAttributedLinkClicked_)
    onAttributedLinkClicked_(hit->first, *attributedLinkMouseDownCharIndex_);
  attributedLinkMouseDownLink_.reset();
  attributedLinkMouseDownCharIndex_.reset();
  return true;
}

bool CQTextField::addAttributedLinkCursorRects() {
  if (!onAttributedLinkClicked_) return false;
  LinkTextSystem* system = attributedLinkTextSystem();
  if (!system || system->storage->length() == 0) return false;
  const basis::AttributedString& text = system->storage->attributedString();
  bool added = false;
  qsizetype index = 0;
  while (index < text.length()) {
    basis::TextRange range;
    const basis::Value link = text.attribute(attributed::kLinkAttribute, index, &range,
                                             basis::TextRange{index, text.length() - index});
    if (!link.isNull() && range.length > 0) {
      const basis::TextRange glyphs = system->layoutManager->glyphRangeForCharacterRange(range);
      for (QRectF rect : system->layoutManager->rectArrayForGlyphRange(glyphs, kNoSelection,
                                                                       system->container.get())) {
        rect = rect.translated(system->textRect.topLeft()).intersected(system->textRect);
        if (rect.isEmpty()) continue;
        rect = rect.intersected(system->visibleRect);
        if (rect.isEmpty()) continue;
        addCursorRect(rect, ui::Cursor::pointingHand());
        added = true;
      }
    }
    const qsizetype end = range.location + range.length;
    if (end <= index) break;
    index = end;
  }
  return added;
}

} // namespace zentact
