#pragma once
// CQTextField: the kit's editable text field, through which the info panel edits every
// field of a card. Beside the windowing layer's field it keeps:
//
// - its own edit mode (isEditing), changed only by setInEditMode(), which tells the
//   owner through closures (isEditingChanged, textDidBeginEditing, textDidEndEditing,
//   firstResponderStatusChanged, …) in a fixed order; a Return commit ends and, on the
//   next main-queue turn, restores edit mode while the field editor stays with the field;
// - interception: while it edits, the window's shared field editor gets its keys and
//   clicks; a local event monitor (installed only while somebody listens and the field
//   can be seen) offers them to the intercepting delegate, else the closures, else the
//   overridable hooks; an answer of true consumes the event;
// - the field editor's configuration while it edits: its dragged types taken away when
//   acceptsTextDrops is off, its text checking and completion held off (shared counts,
//   see FieldEditorTextCheckingSuppression), all given back when editing ends;
// - a placeholder that survives empty writes through the ordinary setters;
// - automatic per-paragraph writing direction (ParagraphWritingStyle);
// - its own border layer as focus ring;
// - a link rectangle over its text, and clickable link runs in its attributed value;
// - wrapped self-sizing that cooperates with a flow-layout container.
//
// Its cell is always a CQTextFieldCell. The field is its field editor's delegate while it
// edits. Log lines go to logwell (nowhere by default): "CQTextField: <operation> - …".
//
// Main thread only. Closures and scheduled steps hold the field weakly.

#include "CorvaneAppKit/TextFields/CQInterceptingTextView.h"
#include "CorvaneAppKit/TextFields/FieldEditorTextCheckingSuppression.h"
#include "CorvaneAppKit/Tracking/CQInputEnvironment.h"

#include "Logwell/Logwell.h"
#include "ui/controls/TextField.h"
#include "ui/dragdrop/DragDrop.h"

#include "basis/notify/ObservationToken.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ui {
class ClipView;
}

namespace basis {
struct Notification;
}

namespace zentact {

class ShapeLayer;
class CQTextField;
class CQFlowLayoutView;

// The field's cell: with alignsTextWithZeroPaddingFieldEditor it measures and draws the
// resting text where a field editor without line inset shows it; with
// keepsRightToLeftStartVisibleWhenClipped it keeps the start of clipped right-to-left
// text in view.
class CQTextFieldCell : public ui::TextFieldCell {
public:
  std::unique_ptr<ui::Cell> clone() const override {
    return std::make_unique<CQTextFieldCell>(*this);
  }
  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  void drawInteriorWithFrame(const QRectF& frame, ui::View* controlView = nullptr) override;

  // The resting content drawn without line inset: the value, else the placeholder.
  std::optional<basis::AttributedString> editorAlignedRestingContent() const;
  // Where the text is drawn so that its right-to-left start stays visible; none when it
  // fits or when the rule does not apply.
  std::optional<QRectF> rightToLeftStartFrame(const ui::View* controlView,
                                              const QRectF& frame) const;

private:
  const CQTextField* field(const ui::View* controlView) const;
};

class CQTextField : public ui::TextField, public ui::DraggingDestination {
public:
  using Editor = ui::TextView*;
  using KeyCallback = std::function<void(Editor, const ui::Event&)>;
  using KeyInterceptor = std::function<bool(Editor, const ui::Event&)>;
  using MouseDownCallback = std::function<bool(Editor, const ui::Event&)>;
  using MouseCallback = std::function<void(Editor, const ui::Event&)>;
  using Notice = std::function<void()>;
  using FlagNotice = std::function<void(bool)>;
  using DragAnswer = std::function<std::optional<unsigned>(ui::DraggingInfo&)>;
  using DragFlag = std::function<std::optional<bool>(ui::DraggingInfo&)>;
  using DragNotice = std::function<void(ui::DraggingInfo*)>;

  explicit CQTextField(const QRectF& frame = QRectF());
  // The windowing layer's archive keys; nothing of the kit's own state is archived.
  explicit CQTextField(basis::KeyedUnarchiver& coder);
  ~CQTextField() override;
  QString className() const override { return QStringLiteral("CorvaneAppKit.CQTextField"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == QLatin1String("CorvaneAppKit.CQTextField") ||
           TextField::isKindOfClassNamed(name);
  }
  CQTextFieldCell* textFieldCell() const;

  // --- configuration
  AppKitInputEnvironment& inputEnvironment() const { return *inputEnvironment_; }
  void setInputEnvironment(std::shared_ptr<AppKitInputEnvironment> environment);
  std::shared_ptr<CQInterceptingTextViewDelegate> interceptingDelegate() const {
    return interceptingDelegate_.lock();
  }
  void setInterceptingDelegate(const std::shared_ptr<CQInterceptingTextViewDelegate>& delegate);
  bool alwaysShowBorder() const { return alwaysShowBorder_; }
  void setAlwaysShowBorder(bool show);
  bool useCustomFocusRing() const { return useCustomFocusRing_; }
  void setUseCustomFocusRing(bool use);
  bool zeroHeightWhenEmptyOrHidden = false;
  double minimumIntrinsicHeightFloor() const { return minimumIntrinsicHeightFloor_; }
  void setMinimumIntrinsicHeightFloor(double floor);
  bool clearsUndoActionsWhenEnteringEditMode = true;
  bool alignsTextWithZeroPaddingFieldEditor() const { return alignsWithZeroPadding_; }
  void setAlignsTextWithZeroPaddingFieldEditor(bool aligns);
  bool keepsRightToLeftStartVisibleWhenClipped() const { return keepsRightToLeftStart_; }
  void setKeepsRightToLeftStartVisibleWhenClipped(bool keeps);
  bool automaticallyAlignsTextToWritingDirection() const { return alignsToDirection_; }
  void setAutomaticallyAlignsTextToWritingDirection(bool aligns);
  bool selectAllOnClick = false;
  bool postFirstResponderStatusOnMouseDown = true;
  bool resetSelectionWhenEndingEditing = true;
  bool preservesEditingSessionOnReturnCommit = true;
  bool preservesEditingSessionOnConsumedTabCommit = false;
  // The field's first-mouse setting (acceptsFirstMouse(event) is the answer).
  bool acceptsFirstMouseSetting = false;
  // Whether the field editor may take text drops while this field edits.
  bool acceptsTextDrops() const { return acceptsTextDrops_; }
  void setAcceptsTextDrops(bool accepts);
  bool disablesAutomaticTextChecking() const { return disablesTextChecking_; }
  void setDisablesAutomaticTextChecking(bool disables);
  bool suppressesAutomaticTextCompletionDuringEditActivation = true;
  // The field may become first responder on its own.
  bool allowsUserInteraction = true;
  double preferredMinLayoutWidth = 0;
  std::optional<bool> overrideIsOpaque;
  bool isEditing() const { return isEditing_; }
  bool isResigningFirstResponder() const { return isResigningFirstResponder_; }
  bool isPerformingUserDropOperation() const { return isPerformingUserDropOperation_; }
  Logwell logwell = Logwell::ignoring();
  bool enableLayoutDebugLogging = false;

  // --- owner closures that the event monitor serves (setting one refreshes it)
  void setFirstResponderStatusChanged(FlagNotice callback);
  void setShouldInterceptKeyEvent(KeyInterceptor callback);
  void setTextDidBeginEditing(Notice callback);
  void setTextDidChange(Notice callback);
  void setTextDidEndEditing(Notice callback);
  void setTextDidEndEditingPostCommit(Notice callback);
  void setIsEditingChanged(FlagNotice callback);
  void setOnKeyDown(KeyCallback callback);
  // Called with the field editor and the press; true consumes it.
  void setOnMouseDown(MouseDownCallback callback);
  void setOnMouseUp(MouseCallback callback);
  void setOnForceMouseDown(MouseCallback callback);
  void setOnFieldEditorTextDrop(std::function<void(Editor)> callback);
  void setOnAttributedLinkClicked(std::function<bool(const basis::Value&, qsizetype)> callback);
  const MouseDownCallback& onMouseDownCallback() const { return onMouseDown_; }
  const KeyInterceptor& shouldInterceptKeyEventCallback() const { return shouldInterceptKey_; }
  const KeyCallback& onKeyDownCallback() const { return onKeyDown_; }
  const MouseCallback& onMouseUpCallback() const { return onMouseUp_; }

  // --- other owner closures
  std::function<bool()> canBecomeKeyViewCallback;
  DragAnswer onDraggingEntered;
  DragAnswer onDraggingUpdated;
  DragNotice onDraggingExited;
  DragFlag onPrepareForDragOperation;
  DragFlag onPerformDragOperation;
  DragNotice onConcludeDragOperation;
  std::function<void(ui::TextView&, const std::optional<basis::Value>&)> onDidPasteAsPlainText;
  std::function<bool(ui::TextView&, basis::TextRange, const std::optional<QString>&)>
      shouldChangeTextCallback;
  Notice onProgrammaticValueDidChange;
  Notice onLinkInteractionMouseEntered;
  Notice onLinkInteractionMouseExited;
  Notice onLinkInteractionClicked;
  FlagNotice onLinkInteractionHoverChanged;
  std::function<bool()> isLinkInteractionTemporarilyDisabled;

  // --- values
  void setStringValue(const QString& text) override;
  void setObjectValue(const QVariant& value) override;
  void setAttributedStringValue(const basis::AttributedString& text) override;
  void setFont(const QFont& font) override;
  void setTextColor(const QColor& color) override;
  void setPlaceholderString(const QString& text) override;
  void setPlaceholderAttributedString(const std::optional<basis::AttributedString>& text) override;
  // Make the text the placeholder, or clear it for none or an empty one.
  void applyEffectivePlaceholderString(const std::optional<QString>& text);
  void applyEffectivePlaceholderAttributedString(
      const std::optional<basis::AttributedString>& text);
  std::optional<basis::AttributedString> effectivePlaceholderAttributedString();
  std::optional<QString> effectivePlaceholderText();
  // Whether the field holds text: the active field editor's, else its value's.
  bool containsText() const;
  basis::UndoManager* undoManager() const override { return internalUndoManager_.get(); }
  bool isOpaque() const override;
  void setHidden(bool hidden) override;
  void setAlphaValue(double alpha);

  // --- edit mode
  void beginEditing(bool selectAll, bool placeCursorAtClickLocation, bool makeFirstResponder);
  // Changes edit mode; true when it changed.
  virtual bool setInEditMode(bool editing, bool clearUndoManager);
  bool acceptsFirstResponder() const override;
  bool canBecomeKeyView() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool abortEditing();
  // The field editor's first responder is a text view working for this field.
  bool ownsActiveFieldEditor() const;
  // The current editor when it works for this field.
  ui::TextView* activeFieldEditor() const;

  // --- the field editor's delegate
  void textDidBeginEditing(ui::TextView& editor) override;
  void textDidChange(ui::TextView& editor) override;
  void textDidEndEditing(ui::TextView& editor, int movement) override;
  bool shouldChangeTextInRange(ui::TextView& editor, basis::TextRange range,
                               const std::optional<QString>& replacement) override;
  // A click on a link in the field editor: true means handled (the link is not opened).
  bool textViewClickedOnLink(ui::TextView& editor, const basis::Value& link, qsizetype index);
  void textViewDidPasteAsPlainText(ui::TextView& editor, const std::optional<basis::Value>& value);
  // The field editor performed a text drop.
  void autocompleteFieldEditorDidPerformTextDrop(ui::View* sender);

  // --- events
  void mouseDown(const ui::Event& event) override;
  void pressureChange(const ui::Event& event) override;
  bool performKeyEquivalent(const ui::Event& event) override;
  ui::View* hitTest(const QPointF& pointInSuperview) override;
  bool acceptsFirstMouse(const ui::Event* event) const override;
  void viewDidMoveToWindow() override;
  unsigned draggingEntered(ui::DraggingInfo& info) override;
  unsigned draggingUpdated(ui::DraggingInfo& info) override;
  void draggingExited(ui::DraggingInfo* info) override;
  bool prepareForDragOperation(ui::DraggingInfo& info) override;
  bool performDragOperation(ui::DraggingInfo& info) override;
  void concludeDragOperation(ui::DraggingInfo* info) override;
  // Whether the local event monitor is installed now.
  bool isMonitoringEvents() const { return localMonitor_.has_value(); }
  void viewDidMoveToSuperview() override;

  // --- sizing
  QSizeF intrinsicContentSize() const override;
  void invalidateIntrinsicContentSize() override;
  void setFrameSize(const QSizeF& size) override;
  void setFrame(const QRectF& rect) override;
  // The rectangle a wrapping field measures itself in, and the two regimes.
  virtual QRectF wrappedMeasurementBounds() const;
  virtual QSizeF wrappedIntrinsicSize(const QRectF& rect, bool cellWraps) const;
  virtual QSizeF nonWrappingIntrinsicSize(const QSizeF& platform) const;
  std::optional<QString> textForMeasurement();
  QFont fontForMeasurement() const;
  QFont placeholderFont();
  // The text's width in the font, rounded up, plus 2; none unless positive.
  static std::optional<double> measuredWidth(const QString& text, const QFont& font);

  // --- hooks for subclasses
  virtual std::optional<bool> canBecomeKeyViewOverride() const { return std::nullopt; }
  virtual void firstResponderStatusDidChange(bool isFirstResponder) { (void)isFirstResponder; }
  virtual bool shouldInterceptKeyEvent(Editor editor, const ui::Event& event) {
    (void)editor, (void)event;
    return false;
  }
  virtual void onKeyPressed(Editor editor, const ui::Event& event) { (void)editor, (void)event; }
  virtual void onMouseDown(Editor editor, const ui::Event& event) { (void)editor, (void)event; }
  virtual void onMouseUp(Editor editor, const ui::Event& event) { (void)editor, (void)event; }
  virtual void onForceMouseDown(Editor editor, const ui::Event& event) {
    (void)editor, (void)event;
  }
  // Shows or hides the border for the current state.
  virtual void updateEditingHighliter();

  // --- writing direction and look
  void updateAutomaticWritingDirection();
  ShapeLayer* borderLayer() const { return borderLayer_.get(); }
  // The value with each paragraph marked with its own writing direction.
  basis::AttributedString valueWithAutomaticParagraphDirections() const;
  void refreshWritingDirectionPresentation();

  // --- links
  static basis::AttributedString::Attributes attributesForLink(const QFont& font,
                                                               const std::optional<QString>& link,
                                                               const std::optional<QColor>& color,
                                                               bool underlined);
  virtual basis::AttributedString::Attributes attributesForLink(const std::optional<QString>& link,
                                                                const std::optional<QColor>& color,
                                                                bool underlined) const;
  basis::AttributedString::Attributes attributesForLink(const std::optional<QString>& link) const;
  void calcLinkCursorRect(bool forEditing, bool clickable, bool hoverLinks,
                          const QSizeF& textInset);
  virtual void clearLinkCursorRect();
  bool handleLinkInteractionMouseDown(const ui::Event& event);
  bool handleLinkInteractionMouseUp(const ui::Event& event);
  QRectF linkInteractionCursorRect() const { return linkRect_; }
  bool isLinkInteractionClickable() const { return linkClickable_; }
  bool isLinkInteractionHoverEnabled() const { return linkHoverEnabled_; }
  bool forwardsMissedLinkInteractionMouseDownToSuperview = false;
  void resetCursorRects() override;
  void updateTrackingAreas() override;
  void updateLinkInteractionHoverFromMouseLocation();

protected:
  // A subclass whose cell is of another kind.
  CQTextField(const QRectF& frame, std::unique_ptr<ui::TextFieldCell> cell);
  std::optional<QString> valueText() const;
  void logEditingEvent(const QString& event, const QString& message) const;

private:
  friend class CQTextFieldCell;
  enum class WindowHitKind { unavailable, noView, editorView, field, enclosingClipView, otherView };
  struct WindowHit {
    WindowHitKind kind = WindowHitKind::unavailable;
    ui::View* view = nullptr;
  };
  struct PlaceholderSnapshot {
    std::optional<basis::AttributedString> attributed;
    std::optional<QString> string;
  };

  void commonInit();
  void backgroundViewDidChangeBounds();
  // Undo and redo of any manager in the process arrive here; only those that may have
  // changed this field's text refresh it.
  basis::ObservationToken observeUndoManagerChange(const char* name);
  void undoManagerDidChange(const basis::Notification& notification);
  void notifyProgrammaticValueChange(const QString& previousString,
                                     const std::optional<basis::AttributedString>& previous);
  std::shared_ptr<CQTextField> strongSelf();
  // Runs the step on the main queue after the delay (0: the next turn), while the field
  // lives.
  void later(double delay, std::function<void(CQTextField&)> step);

  // Wrapped sizing (CQTextField+Sizing.cpp).
  void requestWrappedLayoutUpdate();
  void configureFieldEditorForWrapping();
  void tearDownEditorScrollGuard();
  void layoutDebug(const std::function<QString()>& message) const;
  bool keepsOneLine() const;
  std::optional<double> constraintDerivedWidth() const;
  std::optional<double> ancestorMeasurementWidth() const;
  double wrappingMeasurementWidth() const;
  std::optional<double> editorMeasuredHeight(double measurementWidth) const;
  bool syncPreferredMaxLayoutWidth(double width);
  bool shouldInvalidateIntrinsic(const QSizeF& previous, const QSizeF& now) const;
  // What follows a new frame size: the preferred width, invalidation, the field editor
  // and the border.
  void frameSizeDidChange(const QSizeF& previous, const QSizeF& size);
  // The nearest flow-layout container above the field, which owns its frame.
  CQFlowLayoutView* flowContainer() const;
  void settleFlowRowForActiveEdit(CQFlowLayoutView& container);
  ui::ClipView* editorClipView() const;
  void installEditorScrollGuard();
  void restoreEditorScrollOrigin();

  // Editing (CQTextField+Editing.cpp).
  void activateWindowForEditing(const std::optional<ui::Event>& event);
  ui::TextView* wrappingFieldEditor(bool includingFirstResponder) const;
  void configureFieldEditorForEditing();
  void restoreEditModeIfFieldEditorRemainedActive();
  void updateTextCheckingSuppression();
  void releaseTextCheckingSuppression();
  void beginCompletionSuppressionForEditActivation();
  void applyCompletionSuppressionToFieldEditor();
  void restoreCompletionSuppressedFieldEditor();
  void endCompletionSuppressionForEditActivation();
  void updateDropAcceptance();
  void restoreDropAcceptance();

  // Events (CQTextField+Events.cpp).
  bool needsEventMonitoring() const;
  void updateEventMonitoring();
  void stopEventMonitoring();
  std::optional<ui::Event> handleMonitoredEvent(const ui::Event& event);
  WindowHit classifyWindowHit(const QPointF& pointInWindow) const;
  bool isVisibleForEvents() const;
  bool windowIsLive() const;
  bool routeFieldEditorMouseDown(const ui::Event& event, const char* notifiedMessage,
                                 const char* consumedMessage);
  void routeFieldEditorMouseUp(const ui::Event& event, const char* notifiedMessage,
                               const char* calledMessage);
  bool interceptKey(Editor editor, const ui::Event& event, bool log);
  void clearPendingLinkPress();
  void clearPendingLinkPress(const ui::Event& event, bool isInsideField);

  // Placeholder and direction (CQTextField+Look.cpp).
  void setPlaceholderSnapshot(const std::optional<basis::AttributedString>& attributed,
                              const std::optional<QString>& string);
  void syncPlaceholderStorage(const std::optional<basis::AttributedString>& attributed,
                              const std::optional<QString>& string);
  std::optional<PlaceholderSnapshot> resolvedPlaceholderSnapshot();
  // Snapshot and storage from the pair, then a layout request.
  void replacePlaceholder(const std::optional<basis::AttributedString>& attributed,
                          const std::optional<QString>& string);
  bool restoreEffectivePlaceholder();
  void normalizePlaceholderFont();
  void requestLayout();
  basis::AttributedString::Attributes writingDirectionBaseAttributes() const;
  void removeAutomaticDirectionFromFieldEditor();
  void updateBorderLayerFrame();

  // Links (CQTextField+Links.cpp).
  bool refreshLinkInteractionDisabled();
  void updateLinkInteractionTrackingArea();
  void endLinkHover();
  bool pointIsOnField(const QPointF& pointInWindow) const;
  void clearLinkCursorRectState();
  struct LinkTextSystem;
  LinkTextSystem* attributedLinkTextSystem();
  void linkAreaEntered(const ui::Event& event);
  void linkAreaExited(const ui::Event& event);
  void linkAreaCursorUpdate(const ui::Event& event);
  std::optional<std::pair<basis::Value, qsizetype>> attributedLink(const QPointF& point);
  bool handleAttributedLinkMouseDown(const ui::Event& event);
  bool handleAttributedLinkMouseUp(const ui::Event& event);
  bool addAttributedLinkCursorRects();

  std::shared_ptr<AppKitInputEnvironment> inputEnvironment_;
  std::optional<std::uint64_t> localMonitor_;
  std::unique_ptr<basis::UndoManager> internalUndoManager_;
  std::shared_ptr<ShapeLayer> borderLayer_;
  basis::ObservationToken boundsObserver_;
  basis::ObservationToken frameObserver_;
  basis::ObservationToken undoObserver_;
  basis::ObservationToken redoObserver_;
  bool isBecomingFirstResponder_ = false;
  bool isHandingBackFieldEditor_ = false;
  bool isBeginningEditing_ = false;
  bool isDeinitializing_ = false;
  bool hasCompletedBorderLayerSetup_ = false;
  bool isSynchronizingPlaceholderStorage_ = false;
  std::optional<PlaceholderSnapshot> effectivePlaceholderSnapshot_;
  bool isResigningFirstResponder_ = false;
  std::weak_ptr<CQInterceptingTextViewDelegate> interceptingDelegate_;
  bool alwaysShowBorder_ = false;
  bool useCustomFocusRing_ = true;
  double minimumIntrinsicHeightFloor_ = 0;
  bool alignsWithZeroPadding_ = false;
  bool keepsRightToLeftStart_ = false;
  bool alignsToDirection_ = false;
  bool writingDirectionSourceIsPlainText_ = true;
  bool acceptsTextDrops_ = true;
  bool disablesTextChecking_ = false;
  std::weak_ptr<ui::View> dropAcceptanceFieldEditor_;
  std::optional<QStringList> dropAcceptanceFieldEditorRegisteredTypes_;
  struct ControlCheckingSnapshot {
    bool allowsEditingTextAttributes = false;
    bool automaticTextCompletionEnabled = false;
  };
  std::optional<ControlCheckingSnapshot> textCheckingControlConfigurationSnapshot_;
  std::weak_ptr<ui::View> textCheckingFieldEditor_;
  std::optional<TextCheckingFieldEditorConfigurationSnapshot> textCheckingFieldEditorSnapshot_;
  std::optional<bool> completionControlSnapshot_;
  std::weak_ptr<ui::View> completionFieldEditor_;
  std::optional<bool> completionFieldEditorSnapshot_;
  unsigned completionSuppressionToken_ = 0;
  bool isEditing_ = false;
  bool editingByUserRequest_ = false;
  bool isPerformingUserDropOperation_ = false;

  FlagNotice firstResponderStatusChanged_;
  KeyInterceptor shouldInterceptKey_;
  Notice textDidBeginEditing_;
  Notice textDidChange_;
  Notice textDidEndEditing_;
  Notice textDidEndEditingPostCommit_;
  FlagNotice isEditingChanged_;
  KeyCallback onKeyDown_;
  MouseDownCallback onMouseDown_;
  MouseCallback onMouseUp_;
  MouseCallback onForceMouseDown_;
  std::function<void(Editor)> onFieldEditorTextDrop_;
  std::function<bool(const basis::Value&, qsizetype)> onAttributedLinkClicked_;

  // Link interaction.
  QRectF linkRect_;
  bool linkClickable_ = false;
  bool linkHoverEnabled_ = false;
  std::shared_ptr<ui::TrackingArea> linkTrackingArea_;
  bool linkHovering_ = false;
  bool linkDisabled_ = false;
  bool linkPressStartedInClickableRect_ = false;
  std::optional<basis::Value> attributedLinkMouseDownLink_;
  std::optional<qsizetype> attributedLinkMouseDownCharIndex_;
  std::unique_ptr<LinkTextSystem> linkTextSystem_;

  // Wrapped sizing.
  // While the windowing layer applies a frame: its own invalidations are left out.
  bool isSettingFrame_ = false;
  bool isForwardingFlowLayoutInvalidation_ = false;
  bool isSettlingFlowLayoutForActiveEdit_ = false;
  basis::ObservationToken editorScrollGuardObserver_;
  std::weak_ptr<ui::View> observedEditorClipView_;
  std::optional<double> editorScrollGuardRestingOriginX_;
  bool isRestoringEditorScrollOrigin_ = false;
};

} // namespace zentact
