#include "CorvaneAppKit/TextFields/CQTextField.h"

#include "CorvaneAppKit/TextFields/CQTextField+Internal.h"

#include "Fundex/CALayer/SpecialLayers.h"
#include "Fundex/CATransaction/Transaction.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/undo/UndoManager.h"
#include "ui/window/Window.h"

namespace zentact {

CQTextField::CQTextField(const QRectF& frame)
    : TextField(frame, std::make_unique<CQTextFieldCell>()),
      inputEnvironment_(std::make_shared<NativeAppKitInputEnvironment>()),
      internalUndoManager_(std::make_unique<basis::UndoManager>()) {
  commonInit();
}

CQTextField::CQTextField(const QRectF& frame, std::unique_ptr<ui::TextFieldCell> cell)
    : TextField(frame, std::move(cell)),
      inputEnvironment_(std::make_shared<NativeAppKitInputEnvironment>()),
      internalUndoManager_(std::make_unique<basis::UndoManager>()) {
  commonInit();
}

CQTextField::CQTextField(basis::KeyedUnarchiver& coder)
    : TextField(coder, std::make_unique<CQTextFieldCell>()),
      inputEnvironment_(std::make_shared<NativeAppKitInputEnvironment>()),
      internalUndoManager_(std::make_unique<basis::UndoManager>()) {
  commonInit();
}

CQTextField::~CQTextField() {
  isDeinitializing_ = true;
  endCompletionSuppressionForEditActivation();
  releaseTextCheckingSuppression();
  if (textCheckingControlConfigurationSnapshot_) {
    setAllowsEditingTextAttributes(
        textCheckingControlConfigurationSnapshot_->allowsEditingTextAttributes);
    TextField::setAutomaticTextCompletionEnabled(
        textCheckingControlConfigurationSnapshot_->automaticTextCompletionEnabled);
    textCheckingControlConfigurationSnapshot_.reset();
  }
  clearLinkCursorRectState();
  stopEventMonitoring();
  boundsObserver_ = {};
  tearDownEditorScrollGuard();
  frameObserver_ = {};
  undoObserver_ = {};
  redoObserver_ = {};
}

CQTextFieldCell* CQTextField::textFieldCell() const {
  return dynamic_cast<CQTextFieldCell*>(cell());
}

std::shared_ptr<CQTextField> CQTextField::strongSelf() {
  return std::static_pointer_cast<CQTextField>(weak_from_this().lock());
}

void CQTextField::commonInit() {
  setWantsLayer(true);
  layer()->setMasksToBounds(false);
  borderLayer_ = std::make_shared<ShapeLayer>();
  Layer::Actions quiet;
  for (const char* key : {"position", "bounds", "fillColor", "borderWidth", "backgroundColor",
                          "cornerRadius", "maskedCorners", "path"})
    quiet[QString::fromLatin1(key)] = nullptr;
  borderLayer_->setActions(std::move(quiet));
  borderLayer_->setFillColor(std::nullopt);
  borderLayer_->setFrame(bounds());
  borderLayer_->setAnchorPoint({0, 0});
  borderLayer_->setMasksToBounds(true);
  borderLayer_->setCornerCurve(CornerCurve::continuous);
  borderLayer_->setCornerRadius(5);
  borderLayer_->setBackgroundColor(std::nullopt);
  borderLayer_->setBorderWidth(1);
  borderLayer_->setBorderColor(std::nullopt);
  borderLayer_->setOpacity(0);
  layer()->addSublayer(borderLayer_);
  hasCompletedBorderLayerSetup_ = true;
  updateEditingHighliter();

  auto& center = basis::NotificationCenter::defaultCenter();
  const void* sender = static_cast<const ui::View*>(this);
  // Both changes come from this field itself, which outlives its tokens.
  boundsObserver_ =
      center.addObserver(QString::fromLatin1(ui::kViewBoundsDidChangeNotification), sender,
                         [this](const basis::Notification&) { backgroundViewDidChangeBounds(); });
  frameObserver_ =
      center.addObserver(QString::fromLatin1(ui::kViewFrameDidChangeNotification), sender,
                         [this](const basis::Notification&) { backgroundViewDidChangeBounds(); });
  undoObserver_ = observeUndoManagerChange(basis::kUndoManagerDidUndoChangeNotification);
  redoObserver_ = observeUndoManagerChange(basis::kUndoManagerDidRedoChangeNotification);
}

basis::ObservationToken CQTextField::observeUndoManagerChange(const char* name) {
  // Any thread may undo with its own manager, so the field hears of it on the main
  // queue; ending the token in teardown drops deliveries still queued.
  return basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(name), nullptr, basis::DispatchQueue::main(),
      [this](const basis::Notification& n) { undoManagerDidChange(n); });
}

void CQTextField::undoManagerDidChange(const basis::Notification& notification) {
  const void* manager = notification.object;
  if (ui::TextView* editor = currentEditor(); manager && editor && editor->undoManager() == manager)
    updateAutomaticWritingDirection();
  if (isHidden() || !cell() || !cell()->wraps()) return;
  if (manager != undoManager() && !ownsActiveFieldEditor()) return;
  layoutDebug(
      [] { return QStringLiteral("undo manager change: requesting wrapped layout update"); });
  requestWrappedLayoutUpdate();
}

void CQTextField::backgroundViewDidChangeBounds() {
  updateTrackingAreas();
  if (ui::Window* w = window()) w->invalidateCursorRectsForView(this);
  Transaction::disableAnimations([&] { borderLayer_->setCornerRadius(5); });
}

// --- configuration

void CQTextField::setInputEnvironment(std::shared_ptr<AppKitInputEnvironment> environment) {
  stopEventMonitoring();
  inputEnvironment_ =
      environment ? std::move(environment) : std::make_shared<NativeAppKitInputEnvironment>();
  updateEventMonitoring();
}

void CQTextField::setInterceptingDelegate(
    const std::shared_ptr<CQInterceptingTextViewDelegate>& delegate) {
  interceptingDelegate_ = delegate;
  updateEventMonitoring();
}

#define CQ_MONITORED_SETTER(Name, Type, member) \
  void CQTextField::Name(Type callback) {       \
    member = std::move(callback);               \
    updateEventMonitoring();                    \
  }
CQ_MONITORED_SETTER(setFirstResponderStatusChanged, FlagNotice, firstResponderStatusChanged_)
CQ_MONITORED_SETTER(setShouldInterceptKeyEvent, KeyInterceptor, shouldInterceptKey_)
CQ_MONITORED_SETTER(setTextDidBeginEditing, Notice, textDidBeginEditing_)
CQ_MONITORED_SETTER(setTextDidChange, Notice, textDidChange_)
CQ_MONITORED_SETTER(setTextDidEndEditing, Notice, textDidEndEditing_)
CQ_MONITORED_SETTER(setTextDidEndEditingPostCommit, Notice, textDidEndEditingPostCommit_)
CQ_MONITORED_SETTER(setIsEditingChanged, FlagNotice, isEditingChanged_)
CQ_MONITORED_SETTER(setOnKeyDown, KeyCallback, onKeyDown_)
CQ_MONITORED_SETTER(setOnMouseDown, MouseDownCallback, onMouseDown_)
CQ_MONITORED_SETTER(setOnMouseUp, MouseCallback, onMouseUp_)
CQ_MONITORED_SETTER(setOnForceMouseDown, MouseCallback, onForceMouseDown_)
CQ_MONITORED_SETTER(setOnFieldEditorTextDrop, std::function<void(Editor)>, onFieldEditorTextDrop_)
#undef CQ_MONITORED_SETTER

void CQTextField::setOnAttributedLinkClicked(
    std::function<bool(const basis::Value&, qsizetype)> callback) {
  onAttributedLinkClicked_ = std::move(callback);
  if (!onAttributedLinkClicked_) {
    attributedLinkMouseDownLink_.reset();
    attributedLinkMouseDownCharIndex_.reset();
  }
  if (ui::Window* w = window()) w->invalidateCursorRectsForView(this);
  updateEventMonitoring();
}

void CQTextField::setAlwaysShowBorder(bool show) {
  alwaysShowBorder_ = show;
  updateEditingHighliter();
}

void CQTextField::setUseCustomFocusRing(bool use) {
  useCustomFocusRing_ = use;
  updateEditingHighliter();
}

void CQTextField::setMinimumIntrinsicHeightFloor(double floor) {
  const double old = minimumIntrinsicHeightFloor_;
  minimumIntrinsicHeightFloor_ = floor;
  // NaN compares unequal to everything, so it counts as a change.
  if (!(old == floor)) invalidateIntrinsicContentSize();
}

void CQTextField::setAlignsTextWithZeroPaddingFieldEditor(bool aligns) {
  if (alignsWithZeroPadding_ == aligns) return;
  alignsWithZeroPadding_ = aligns;
  setNeedsDisplay();
  invalidateIntrinsicContentSize();
}

void CQTextField::setKeepsRightToLeftStartVisibleWhenClipped(bool keeps) {
  if (keepsRightToLeftStart_ == keeps) return;
  keepsRightToLeftStart_ = keeps;
  setNeedsDisplay();
}

void CQTextField::setAutomaticallyAlignsTextToWritingDirection(bool aligns) {
  if (alignsToDirection_ == aligns) return;
  alignsToDirection_ = aligns;
  refreshWritingDirectionPresentation();
}

void CQTextField::setAcceptsTextDrops(bool accepts) {
  acceptsTextDrops_ = accepts;
  if (isEditing_) updateDropAcceptance();
}

bool CQTextField::isOpaque() const {
  return overrideIsOpaque ? *overrideIsOpaque : TextField::isOpaque();
}

void CQTextField::setHidden(bool hidden) {
  TextField::setHidden(hidden);
  if (hidden)
    stopEventMonitoring();
  else
    updateEventMonitoring();
  if (ui::Window* w = window()) w->invalidateCursorRectsForView(this);
}

void CQTextField::setAlphaValue(double alpha) {
  View::setAlphaValue(alpha);
  if (alpha != 0)
    updateEventMonitoring();
  else
    stopEventMonitoring();
}

void CQTextField::viewDidMoveToWindow() {
  TextField::viewDidMoveToWindow();
  if (window())
    updateEventMonitoring();
  else
    stopEventMonitoring();
  if (ui::Window* w = window()) w->invalidateCursorRectsForView(this);
}

// --- values

void CQTextField::setStringValue(const QString& text) {
  const QString old = TextField::stringValue();
  TextField::setObjectValue(text);
  writingDirectionSourceIsPlainText_ = true;
  if (alignsToDirection_) cell()->setAttributedStringValue(valueWithAutomaticParagraphDirections());
  if (linkTextSystem_) linkTextSystem_->cacheKey.reset();
  updateAutomaticWritingDirection();
  if (!isEditing_ && onProgrammaticValueDidChange && TextField::stringValue() != old)
    onProgrammaticValueDidChange();
}

void CQTextField::setObjectValue(const QVariant& value) {
  const QString oldString = TextField::stringValue();
  const std::optional<basis::AttributedString> old = TextField::attributedStringValue();
  TextField::setObjectValue(value);
  writingDirectionSourceIsPlainText_ =
      !value.isValid() || value.metaType() != QMetaType::fromType<basis::AttributedString>();
  if (alignsToDirection_) cell()->setAttributedStringValue(valueWithAutomaticParagraphDirections());
  if (linkTextSystem_) linkTextSystem_->cacheKey.reset();
  notifyProgrammaticValueChange(oldString, old);
}

void CQTextField::setAttributedStringValue(const basis::AttributedString& text) {
  const QString oldString = TextField::stringValue();
  const std::optional<basis::AttributedString> old = TextField::attributedStringValue();
  writingDirectionSourceIsPlainText_ = false;
  if (alignsToDirection_) {
    basis::AttributedString aligned = text;
    ParagraphWritingStyle::applyAutomaticParagraphDirections(aligned, false);
    TextField::setObjectValue(QVariant::fromValue(aligned));
  } else {
    TextField::setObjectValue(QVariant::fromValue(text));
  }
  if (linkTextSystem_) linkTextSystem_->cacheKey.reset();
  notifyProgrammaticValueChange(oldString, old);
}

void CQTextField::notifyProgrammaticValueChange(
    const QString& previousString, const std::optional<basis::AttributedString>& previous) {
  updateAutomaticWritingDirection();
  if (onAttributedLinkClicked_) {
    if (ui::Window* w = window()) w->invalidateCursorRectsForView(this);
  }
  if (isEditing_ || !onProgrammaticValueDidChange) return;
  if (TextField::stringValue() != previousString) {
    onProgrammaticValueDidChange();
  } else if (previous && TextField::attributedStringValue() != *previous) {
    onProgrammaticValueDidChange();
  }
}

} // namespace zentact
