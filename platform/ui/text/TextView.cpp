#include "ui/text/TextView.h"

#include "ui/menus/Menu.h"
#include "ui/text/LayoutManager.h"
#include "ui/text/TextContainer.h"
#include "ui/text/TextStorage.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/Font/FontStringForm.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/undo/UndoManager.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>

#include <algorithm>

namespace ui {

namespace attributed = zentact::attributed;

namespace {

basis::AttributedString::Attributes defaultTypingAttributes() {
  return {{attributed::kFontAttribute,
           attributed::fontValue(zentact::fonts::systemFont(zentact::fonts::defaultFontSize()))}};
}

} // namespace

namespace {

std::optional<QString> pastedText(const Pasteboard& pasteboard) {
  return pasteboard.stringForType(kPasteboardTypeString);
}

} // namespace

TextView::TextView(const QRectF& frame) : View(frame) {
  auto container = std::make_shared<TextContainer>(QSizeF(frame.width(), kGreatestFiniteMagnitude));
  container->setWidthTracksTextView(true);
  adoptContainer(std::move(container));
}

TextView::TextView(const QRectF& frame, std::shared_ptr<TextContainer> container) : View(frame) {
  adoptContainer(std::move(container));
}

TextView::~TextView() {
  if (container_) container_->textView_ = nullptr;
}

void TextView::adoptContainer(std::shared_ptr<TextContainer> container) {
  typing_ = defaultTypingAttributes();
  markedAttributes_ = {{attributed::kUnderlineStyleAttribute, attributed::kSingleLineStyle}};
  container_ = container.get();
  container_->textView_ = this;
  LayoutManager* manager = container_->layoutManager();
  if (!manager) {
    auto made = std::make_shared<LayoutManager>();
    made->addTextContainer(container);
    storage_ = std::make_shared<TextStorage>();
    storage_->addLayoutManager(made);
    return;
  }
  if (TextStorage* storage = manager->textStorage()) {
    storage_ = storage->shared_from_this();
  } else {
    storage_ = std::make_shared<TextStorage>();
    storage_->addLayoutManager(manager->shared_from_this());
  }
}

bool TextView::isKindOfClassNamed(const QString& name) const {
  return name == QLatin1String("NSText") || View::isKindOfClassNamed(name);
}

LayoutManager* TextView::layoutManager() const {
  return container_ ? container_->layoutManager() : nullptr;
}

void TextView::setTextContainerInset(const QSizeF& inset) {
  inset_ = inset;
  trackContainerWidth();
  setNeedsDisplay();
}

const QString& TextView::string() const {
  return storage_->string();
}

void TextView::setString(const QString& text) {
  setAttributedString(basis::AttributedString(text, typing_));
}

const basis::AttributedString& TextView::attributedString() const {
  return storage_->attributedString();
}

void TextView::setAttributedString(const basis::AttributedString& text) {
  marked_ = {0, 0};
  storage_->setAttributedString(text);
  selection_ = clampedRange({text.length(), 0});
  sizeToFit();
  setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
  editable_ = editable;
}

QFont TextView::font() const {
  return attributed::fontFromValue(typing_.value(attributed::kFontAttribute))
      .value_or(zentact::fonts::systemFont(zentact::fonts::defaultFontSize()));
}

void TextView::setFont(const QFont& font) {
  typing_.insert(attributed::kFontAttribute, attributed::fontValue(font));
  if (storage_->length() > 0)
    storage_->addAttribute(attributed::kFontAttribute, attributed::fontValue(font),
                           storage_->attributedString().fullRange());
  sizeToFit();
  setNeedsDisplay();
}

QColor TextView::textColor() const {
  return attributed::colorFromValue(typing_.value(attributed::kForegroundColorAttribute))
      .value_or(QColor(Qt::black));
}

void TextView::setTextColor(const QColor& color) {
  typing_.insert(attributed::kForegroundColorAttribute, attributed::colorValue(color));
  if (storage_->length() > 0)
    storage_->addAttribute(attributed::kForegroundColorAttribute, attributed::colorValue(color),
                           storage_->attributedString().fullRange());
  setNeedsDisplay();
}

void TextView::setTypingAttributes(const basis::AttributedString::Attributes& attributes) {
  typing_ = attributes;
}

View* TextView::delegateView() const {
  return dynamic_cast<View*>(delegate_);
}

basis::TextRange TextView::clampedRange(basis::TextRange range) const {
  const qsizetype length = storage_->length();
  const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
  return {start, std::clamp<qsizetype>(range.length, 0, length - start)};
}

void TextView::setSelectedRange(basis::TextRange range) {
  range = clampedRange(range);
  if (range == selection_) return;
  selection_ = range;
  // Typing goes on in the attributes of the text before the insertion point.
  if (range.length == 0 && range.location > 0)
    typing_ = storage_->attributedString().attributes(range.location - 1);
  selectionChanged();
}

void TextView::selectionChanged() {
  setNeedsDisplay();
  tellInputMethod();
  if (delegate_) delegate_->textViewDidChangeSelection(*this);
  basis::NotificationCenter::defaultCenter().post(kTextViewDidChangeSelectionNotification, this);
}

void TextView::selectAll(const ActionSender& sender) {
  (void)sender;
  if (isSelectable()) setSelectedRange(storage_->attributedString().fullRange());
}

qsizetype TextView::characterIndexForInsertionAtPoint(const QPointF& point) {
  LayoutManager* manager = layoutManager();
  if (!manager) return 0;
  return manager->characterIndexForInsertionAtPoint(point - textContainerOrigin());
}

void TextView::beginEditingIfNeeded() {
  if (editing_) return;
  editing_ = true;
  if (delegate_) delegate_->textDidBeginEditing(*this);
  basis::NotificationCenter::defaultCenter().post(kTextDidBeginEditingNotification, this);
}

bool TextView::shouldChangeTextInRange(basis::TextRange range,
                                       const std::optional<QString>& replacement) {
  if (!editable_) return false;
  if (!editing_ && delegate_ && !delegate_->textShouldBeginEditing(*this)) return false;
  if (delegate_ && !delegate_->shouldChangeTextInRange(*this, range, replacement)) return false;
  beginEditingIfNeeded();
  return true;
}

void TextView::didChangeText() {
  sizeToFit();
  setNeedsDisplay();
  if (delegate_) delegate_->textDidChange(*this);
  basis::NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
}

void TextView::replaceUserText(basis::TextRange range, const QString& text) {
  registerUndoOfReplacing(range, text.size());
  storage_->replaceCharacters(range, basis::AttributedString(text, typing_));
  selection_ = {range.location + text.size(), 0};
}

void TextView::registerUndoOfReplacing(basis::TextRange range, qsizetype newLength) {
  basis::UndoManager* undo = allowsUndo_ ? undoManager() : nullptr;
  if (!undo) return;
  // Held weakly: an action outliving the view does nothing.
  const std::weak_ptr<View> weak = weak_from_this();
  if (weak.expired()) return;
  const basis::TextRange replaced{range.location, newLength};
  undo->registerUndo(this, [weak, replaced, old = storage_->attributedString().substring(range)] {
    const auto view = std::static_pointer_cast<TextView>(weak.lock());
    if (!view || !view->shouldChangeTextInRange(replaced, old.string())) return;
    view->unmarkText();
    view->registerUndoOfReplacing(replaced, old.length());
    view->storage_->replaceCharacters(replaced, old);
    view->selection_ = {replaced.location, old.length()};
    view->didChangeText();
    view->selectionChanged();
  });
  if (!undo->isUndoing() && !undo->isRedoing()) undo->setActionName(QStringLiteral("Typing"));
}

void TextView::insertText(const QString& text) {
  insertText(text, {basis::kNotFound, 0});
}

void TextView::insertText(const QString& text, basis::TextRange replacementRange) {
  basis::TextRange range = replacementRange.location != basis::kNotFound
                               ? clampedRange(replacementRange)
                               : (hasMarkedText() ? marked_ : selection_);
  const bool hadMarked = hasMarkedText();
  if (hadMarked) {
    // The marked text goes away whether or not the commit is allowed.
    const basis::TextRange m = marked_;
    storage_->replaceCharacters(m, QString());
    // The range as it stands without the marked text.
    const qsizetype start = range.location >= m.end() ? range.location - m.length
                                                      : std::min(range.location, m.location);
    const qsizetype end =
        range.end() >= m.end() ? range.end() - m.length : std::min(range.end(), m.location);
    range = {start, std::max<qsizetype>(0, end - start)};
    selection_ = {m.location, 0};
    marked_ = {0, 0};
  }
  if (!shouldChangeTextInRange(range, text)) {
    if (hadMarked) didChangeText();
    return;
  }
  replaceUserText(range, text);
  didChangeText();
  selectionChanged();
}

void TextView::deleteBackward(const ActionSender& sender) {
  (void)sender;
  basis::TextRange range = selection_;
  if (range.length == 0) {
    if (range.location == 0) return;
    const QString& s = storage_->string();
    qsizetype from = range.location - 1;
    if (s[from].isLowSurrogate() && from > 0 && s[from - 1].isHighSurrogate()) --from;
    range = {from, range.location - from};
  }
  if (!shouldChangeTextInRange(range, QString())) return;
  replaceUserText(range, QString());
  didChangeText();
  selectionChanged();
}

void TextView::deleteForward(const ActionSender& sender) {
  (void)sender;
  basis::TextRange range = selection_;
  if (range.length == 0) {
    const QString& s = storage_->string();
    if (range.location >= s.size()) return;
    qsizetype to = range.location + 1;
    if (s[range.location].isHighSurrogate() && to < s.size() && s[to].isLowSurrogate()) ++to;
    range = {range.location, to - range.location};
  }
  if (!shouldChangeTextInRange(range, QString())) return;
  replaceUserText(range, QString());
  didChangeText();
  selectionChanged();
}

void TextView::moveLeft(const ActionSender& sender) {
  (void)sender;
  if (selection_.length > 0)
    setSelectedRange({selection_.location, 0});
  else
    setSelectedRange({std::max<qsizetype>(0, selection_.location - 1), 0});
}

void TextView::moveRight(const ActionSender& sender) {
  (void)sender;
  if (selection_.length > 0)
    setSelectedRange({selection_.end(), 0});
  else
    setSelectedRange({selection_.location + 1, 0});
}

void TextView::moveUp(const ActionSender& sender) {
  (void)sender;
  const QRectF caret = layoutManager()->insertionPointRect(selection_.location);
  setSelectedRange({characterIndexForInsertionAtPoint(QPointF(caret.left(), caret.top() - 1) +
                                                      textContainerOrigin()),
                    0});
}

void TextView::moveDown(const ActionSender& sender) {
  (void)sender;
  const QRectF caret = layoutManager()->insertionPointRect(selection_.end());
  setSelectedRange({characterIndexForInsertionAtPoint(QPointF(caret.left(), caret.bottom() + 1) +
                                                      textContainerOrigin()),
                    0});
}

void TextView::insertNewline(const ActionSender& sender) {
  (void)sender;
  if (fieldEditor_)
    endEditing(kTextMovementReturn);
  else
    insertText(QStringLiteral("\n"));
}

void TextView::insertTab(const ActionSender& sender) {
  (void)sender;
  if (fieldEditor_)
    endEditing(kTextMovementTab);
  else
    insertText(QStringLiteral("\t"));
}

void TextView::insertBacktab(const ActionSender& sender) {
  (void)sender;
  if (fieldEditor_) endEditing(kTextMovementBacktab);
}

void TextView::copy(const ActionSender& sender) {
  (void)sender;
  if (selection_.length == 0) return;
  Pasteboard& board = Pasteboard::general();
  board.clearContents();
  board.setString(substringForRange(selection_), kPasteboardTypeString);
}

void TextView::cut(const ActionSender& sender) {
  if (selection_.length == 0 || !editable_) return;
  copy(sender);
  deleteBackward(sender);
}

void TextView::paste(const ActionSender& sender) {
  (void)sender;
  if (const auto text = pastedText(Pasteboard::general())) insertText(*text);
}

void TextView::pasteAsPlainText(const ActionSender& sender) {
  paste(sender);
}

unsigned TextView::draggingEntered(DraggingInfo& info) {
  if (!editable_ || !pastedText(info.draggingPasteboard())) return kDragOperationNone;
  const unsigned mask = info.draggingSourceOperationMask();
  if (mask & kDragOperationCopy) return kDragOperationCopy;
  return mask & kDragOperationGeneric ? kDragOperationGeneric : kDragOperationNone;
}

bool TextView::performDragOperation(DraggingInfo& info) {
  const auto text = pastedText(info.draggingPasteboard());
  if (!editable_ || !text) return false;
  const qsizetype at =
      characterIndexForInsertionAtPoint(convertPointFrom(info.draggingLocation(), nullptr));
  unmarkText();
  const basis::TextRange before = selection_;
  selection_ = {at, 0};
  if (!shouldChangeTextInRange(selection_, *text)) {
    selection_ = before;
    return false;
  }
  replaceUserText(selection_, *text);
  selection_ = {at, text->size()};
  didChangeText();
  selectionChanged();
  return true;
}

void TextView::endEditing(int movement) {
  unmarkText();
  if (delegate_ && !delegate_->textShouldEndEditing(*this)) return;
  editing_ = false;
  if (delegate_) delegate_->textDidEndEditing(*this, movement);
  basis::NotificationCenter::defaultCenter().post(
      kTextDidEndEditingNotification, this,
      basis::Value::Dictionary{{QString::fromLatin1(kTextMovementUserInfoKey), movement}});
}

void TextView::setMarkedText(const QString& text, basis::TextRange selectedRange,
                             basis::TextRange replacementRange) {
  basis::TextRange range = replacementRange.location != basis::kNotFound
                               ? clampedRange(replacementRange)
                               : (hasMarkedText() ? marked_ : selection_);
  if (!hasMarkedText() && !shouldChangeTextInRange(range, text)) return;
  beginEditingIfNeeded();
  basis::AttributedString::Attributes attributes = typing_;
  for (auto it = markedAttributes_.begin(); it != markedAttributes_.end(); ++it)
    attributes.insert(it.key(), it.value());
  storage_->replaceCharacters(range, basis::AttributedString(text, attributes));
  marked_ = {range.location, text.size()};
  const basis::TextRange inside{std::clamp<qsizetype>(selectedRange.location, 0, text.size()), 0};
  selection_ = {range.location + inside.location,
                std::clamp<qsizetype>(selectedRange.length, 0, text.size() - inside.location)};
  if (text.isEmpty()) marked_ = {0, 0};
  sizeToFit();
  setNeedsDisplay();
}

void TextView::unmarkText() {
  if (!hasMarkedText()) return;
  // The composed text stays, in the typing attributes (without the marking).
  storage_->setAttributes(typing_, marked_);
  selection_ = {marked_.end(), 0};
  marked_ = {0, 0};
  didChangeText();
}

basis::TextRange TextView::markedRange() const {
  return hasMarkedText() ? marked_ : basis::TextRange{basis::kNotFound, 0};
}

QString TextView::substringForRange(basis::TextRange range) const {
  range = clampedRange(range);
  return storage_->string().mid(range.location, range.length);
}

QRectF TextView::firstRectForCharacterRange(basis::TextRange range) const {
  LayoutManager* manager = layoutManager();
  if (!manager) return {};
  range = clampedRange(range);
  QRectF rect;
  if (range.length == 0) {
    rect = manager->insertionPointRect(range.location);
  } else {
    const auto rects = manager->rectArrayForGlyphRange(range, {basis::kNotFound, 0}, container_);
    rect = rects.empty() ? manager->insertionPointRect(range.location) : rects.front();
  }
  return convertRectTo(rect.translated(textContainerOrigin()), nullptr);
}

#define ZENTACT_TOGGLE(action, getter, setter)        \
  void TextView::action(const ActionSender& sender) { \
    (void)sender;                                     \
    setter(!getter());                                \
  }
ZENTACT_TOGGLE(toggleContinuousSpellChecking, isContinuousSpellCheckingEnabled,
               setContinuousSpellCheckingEnabled)
ZENTACT_TOGGLE(toggleGrammarChecking, isGrammarCheckingEnabled, setGrammarCheckingEnabled)
ZENTACT_TOGGLE(toggleAutomaticSpellingCorrection, isAutomaticSpellingCorrectionEnabled,
               setAutomaticSpellingCorrectionEnabled)
ZENTACT_TOGGLE(toggleAutomaticQuoteSubstitution, isAutomaticQuoteSubstitutionEnabled,
               setAutomaticQuoteSubstitutionEnabled)
ZENTACT_TOGGLE(toggleAutomaticLinkDetection, isAutomaticLinkDetectionEnabled,
               setAutomaticLinkDetectionEnabled)
ZENTACT_TOGGLE(toggleAutomaticDataDetection, isAutomaticDataDetectionEnabled,
               setAutomaticDataDetectionEnabled)
ZENTACT_TOGGLE(toggleAutomaticDashSubstitution, isAutomaticDashSubstitutionEnabled,
               setAutomaticDashSubstitutionEnabled)
ZENTACT_TOGGLE(toggleAutomaticTextReplacement, isAutomaticTextReplacementEnabled,
               setAutomaticTextReplacementEnabled)
ZENTACT_TOGGLE(toggleSmartInsertDelete, smartInsertDeleteEnabled, setSmartInsertDeleteEnabled)
#undef ZENTACT_TOGGLE

void TextView::tellInputMethod() const {
  // The input method asks the host where the insertion point now is.
  if (firstResponder_ && host()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

bool TextView::becomeFirstResponder() {
  firstResponder_ = true;
  tellInputMethod();
  setNeedsDisplay();
  return true;
}

bool TextView::resignFirstResponder() {
  if (editing_ || fieldEditor_) {
    unmarkText();
    if (delegate_ && !delegate_->textShouldEndEditing(*this)) return false;
    const bool wasEditing = editing_;
    editing_ = false;
    if (wasEditing || fieldEditor_) {
      if (delegate_) delegate_->textDidEndEditing(*this, kTextMovementOther);
      basis::NotificationCenter::defaultCenter().post(
          kTextDidEndEditingNotification, this,
          basis::Value::Dictionary{
              {QString::fromLatin1(kTextMovementUserInfoKey), int(kTextMovementOther)}});
    }
  }
  firstResponder_ = false;
  setNeedsDisplay();
  return true;
}

namespace {

// The command a key stands for in a text view; empty for keys that type.
QString commandOfKey(const Event& event) {
  switch (event.keyCode) {
    case Event::kKeyDelete:
      return QStringLiteral("deleteBackward:");
    case Event::kKeyForwardDelete:
      return QStringLiteral("deleteForward:");
    case Event::kKeyLeftArrow:
      return QStringLiteral("moveLeft:");
    case Event::kKeyRightArrow:
      return QStringLiteral("moveRight:");
    case Event::kKeyUpArrow:
      return QStringLiteral("moveUp:");
    case Event::kKeyDownArrow:
      return QStringLiteral("moveDown:");
    case Event::kKeyReturn:
    case Event::kKeyEnter:
      return QStringLiteral("insertNewline:");
    case Event::kKeyTab:
      return (event.modifierFlags & Event::kShift) ? QStringLiteral("insertBacktab:")
                                                   : QStringLiteral("insertTab:");
    case Event::kKeyEscape:
      return QStringLiteral("cancelOperation:");
    default:
      return {};
  }
}

} // namespace

void TextView::keyDown(const Event& event) {
  if (const QString command = commandOfKey(event);
      !command.isEmpty() && delegate_ && delegate_->doCommandBySelector(*this, command))
    return;
  switch (event.keyCode) {
    case Event::kKeyDelete:
      deleteBackward();
      return;
    case Event::kKeyForwardDelete:
      deleteForward();
      return;
    case Event::kKeyLeftArrow:
      moveLeft();
      return;
    case Event::kKeyRightArrow:
      moveRight();
      return;
    case Event::kKeyUpArrow:
      moveUp();
      return;
    case Event::kKeyDownArrow:
      moveDown();
      return;
    case Event::kKeyReturn:
    case Event::kKeyEnter:
      insertNewline();
      return;
    case Event::kKeyTab:
      if (event.modifierFlags & Event::kShift)
        insertBacktab();
      else
        insertTab();
      return;
    default:
      break;
  }
  if (!event.characters.isEmpty() && QChar::isPrint(event.characters.toUcs4().front()) &&
      !(event.modifierFlags & (Event::kCommand | Event::kControl))) {
    insertText(event.characters);
    return;
  }
  View::keyDown(event);
}

void TextView::mouseDown(const Event& event) {
  if (!isSelectable()) {
    View::mouseDown(event);
    return;
  }
  if (Window* w = window(); w && w->firstResponder() != this) w->makeFirstResponder(this);
  unmarkText();
  dragAnchor_ =
      characterIndexForInsertionAtPoint(convertPointFrom(event.locationInWindow, nullptr));
  setSelectedRange({dragAnchor_, 0});
}

void TextView::mouseDragged(const Event& event) {
  if (!isSelectable()) {
    View::mouseDragged(event);
    return;
  }
  const qsizetype index =
      characterIndexForInsertionAtPoint(convertPointFrom(event.locationInWindow, nullptr));
  setSelectedRange({std::min(index, dragAnchor_), std::abs(index - dragAnchor_)});
}

const ActionTable& TextView::actionTable() const {
  static const ActionTable table(
      &View::actionTable(),
      {{QStringLiteral("selectAll:"), action(&TextView::selectAll)},
       {QStringLiteral("copy:"), action(&TextView::copy)},
       {QStringLiteral("cut:"), action(&TextView::cut)},
       {QStringLiteral("paste:"), action(&TextView::paste)},
       {QStringLiteral("pasteAsPlainText:"), action(&TextView::pasteAsPlainText)},
       {QStringLiteral("deleteBackward:"), action(&TextView::deleteBackward)},
       {QStringLiteral("deleteForward:"), action(&TextView::deleteForward)},
       {QStringLiteral("moveLeft:"), action(&TextView::moveLeft)},
       {QStringLiteral("moveRight:"), action(&TextView::moveRight)},
       {QStringLiteral("moveUp:"), action(&TextView::moveUp)},
       {QStringLiteral("moveDown:"), action(&TextView::moveDown)},
       {QStringLiteral("insertNewline:"), action(&TextView::insertNewline)},
       {QStringLiteral("insertTab:"), action(&TextView::insertTab)},
       {QStringLiteral("insertBacktab:"), action(&TextView::insertBacktab)},
       // Dispatched through the virtual member, so that a subclass's override answers.
       {QStringLiteral("toggleContinuousSpellChecking:"),
        action(&TextView::toggleContinuousSpellChecking)},
       {QStringLiteral("toggleGrammarChecking:"), action(&TextView::toggleGrammarChecking)},
       {QStringLiteral("toggleAutomaticSpellingCorrection:"),
        action(&TextView::toggleAutomaticSpellingCorrection)},
       {QStringLiteral("toggleAutomaticQuoteSubstitution:"),
        action(&TextView::toggleAutomaticQuoteSubstitution)},
       {QStringLiteral("toggleAutomaticLinkDetection:"),
        action(&TextView::toggleAutomaticLinkDetection)},
       {QStringLiteral("toggleAutomaticDataDetection:"),
        action(&TextView::toggleAutomaticDataDetection)},
       {QStringLiteral("toggleAutomaticDashSubstitution:"),
        action(&TextView::toggleAutomaticDashSubstitution)},
       {QStringLiteral("toggleAutomaticTextReplacement:"),
        action(&TextView::toggleAutomaticTextReplacement)},
       {QStringLiteral("toggleSmartInsertDelete:"), action(&TextView::toggleSmartInsertDelete)},
       {QStringLiteral("checkSpelling:"), action(&TextView::checkSpelling)},
       {QStringLiteral("showGuessPanel:"), action(&TextView::showGuessPanel)},
       {QStringLiteral("ignoreSpelling:"), action(&TextView::ignoreSpelling)},
       {QStringLiteral("changeSpelling:"), action(&TextView::changeSpelling)}});
  return table;
}

bool TextView::validateMenuItem(const MenuItem& item) const {
  const QString a = item.action();
  const auto show = [&](bool on) {
    // The menu hands over its own item: validation sets its check mark, as the
    // platform's text view does.
    const_cast<MenuItem&>(item).setState(on ? MenuItem::State::on : MenuItem::State::off);
    return true;
  };
  if (a == u"toggleContinuousSpellChecking:") return show(isContinuousSpellCheckingEnabled());
  if (a == u"toggleGrammarChecking:") return show(isGrammarCheckingEnabled());
  if (a == u"toggleAutomaticSpellingCorrection:")
    return show(isAutomaticSpellingCorrectionEnabled());
  if (a == u"toggleAutomaticQuoteSubstitution:") return show(isAutomaticQuoteSubstitutionEnabled());
  if (a == u"toggleAutomaticLinkDetection:") return show(isAutomaticLinkDetectionEnabled());
  if (a == u"toggleAutomaticDataDetection:") return show(isAutomaticDataDetectionEnabled());
  if (a == u"toggleAutomaticDashSubstitution:") return show(isAutomaticDashSubstitutionEnabled());
  if (a == u"toggleAutomaticTextReplacement:") return show(isAutomaticTextReplacementEnabled());
  if (a == u"toggleSmartInsertDelete:") return show(smartInsertDeleteEnabled());
  if (a == u"copy:") return selection_.length > 0;
  if (a == u"cut:") return editable_ && selection_.length > 0;
  if (a == u"paste:" || a == u"pasteAsPlainText:")
    return editable_ && pastedText(Pasteboard::general()).has_value();
  if (a == u"deleteBackward:" || a == u"deleteForward:" || a == u"insertNewline:" ||
      a == u"insertTab:" || a == u"insertBacktab:")
    return editable_;
  return true;
}

void TextView::viewDidMoveToSuperview() {
  View::viewDidMoveToSuperview();
  // Registration holds the view weakly, which needs its owner: the first move into a
  // superview is the first moment there surely is one.
  if (!registeredTextTypes_ && superview()) {
    registeredTextTypes_ = true;
    registerForDraggedTypes(*this, {kPasteboardTypeString});
  }
}

void TextView::setFrameSize(const QSizeF& size) {
  View::setFrameSize(size);
  trackContainerWidth();
}

void TextView::trackContainerWidth() {
  if (!container_) return;
  QSizeF size = container_->size();
  if (container_->widthTracksTextView())
    size.setWidth(std::max(0.0, bounds().width() - 2 * inset_.width()));
  if (container_->heightTracksTextView())
    size.setHeight(std::max(0.0, bounds().height() - 2 * inset_.height()));
  container_->setSize(size);
}

void TextView::sizeToFit() {
  LayoutManager* manager = layoutManager();
  if (!manager || !verticallyResizable_) return;
  // The height counts the lines not yet laid out as estimated, so sizing lays
  // nothing out.
  double height = manager->estimatedTextHeight() + 2 * inset_.height();
  height = std::max(height, minSize_.height());
  if (maxSize_.height() > 0) height = std::min(height, maxSize_.height());
  if (std::abs(height - frame().height()) > 1e-9) setFrameSize({frame().width(), height});
}

void TextView::draw(const QRectF& dirtyRect) {
  QPainter* painter = currentPainter();
  LayoutManager* manager = layoutManager();
  if (!painter || !manager) return;
  if (drawsBackground_) painter->fillRect(dirtyRect, Qt::white);
  const QPointF origin = textContainerOrigin();
  const QRectF area = dirtyRect.translated(-origin);
  manager->ensureLayoutForBoundingRect(area, container_);
  const basis::TextRange visible = manager->characterRangeForRect(area);
  if (selection_.length > 0 && isSelectable()) {
    for (const QRectF& rect :
         manager->rectArrayForGlyphRange(selection_, {basis::kNotFound, 0}, container_))
      painter->fillRect(rect.translated(origin), QColor(0xb3, 0xd7, 0xff));
  }
  manager->drawBackgroundForGlyphRange(visible, origin);
  painter->setPen(textColor());
  manager->drawGlyphsForGlyphRange(visible, origin);
  if (firstResponder_ && selection_.length == 0 && editable_) {
    const QRectF caret = manager->insertionPointRect(selection_.location).translated(origin);
    painter->fillRect(QRectF(caret.left(), caret.top(), 1, caret.height()), textColor());
  }
}

} // namespace ui
