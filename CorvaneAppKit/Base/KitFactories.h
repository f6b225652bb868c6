#pragma once
// The view builder's factories of the kit's own views, in the same form as the platform
// views' (Viewscript/Factories.h): created with their class defaults, put into the
// receiver, configured, returned. Factories of the kit's controls join as those
// controls are built. Main thread only.

#include "CorvaneAppKit/Base/CQBaseCustomView.h"
#include "CorvaneAppKit/Base/CQFadedContainerView.h"
#include "CorvaneAppKit/Base/CQFadedScrollViewWatchingContainer.h"
#include "CorvaneAppKit/Base/CQGradientView.h"
#include "CorvaneAppKit/Buttons/CQButtonGroup.h"
#include "CorvaneAppKit/Collections/CQCollectionView.h"
#include "CorvaneAppKit/Controls/CQDisableableButton.h"
#include "CorvaneAppKit/Controls/CQImageViews.h"
#include "CorvaneAppKit/Controls/CQPopUpButtons.h"
#include "CorvaneAppKit/Controls/CQSwitch.h"
#include "CorvaneAppKit/Labels/CQLabel.h"
#include "CorvaneAppKit/Labels/CQMaskingLabel.h"
#include "CorvaneAppKit/Labels/CQMultilineLabel.h"
#include "CorvaneAppKit/Progress/CQCircularCheckboxView.h"
#include "CorvaneAppKit/Rounded/CQRoundedViews.h"
#include "CorvaneAppKit/Split/CQSplitView.h"
#include "CorvaneAppKit/Text/CQTextView.h"
#include "CorvaneAppKit/TextFields/CQSelfSizingTextField.h"
#include "CorvaneAppKit/TextFields/CQTextField.h"
#include "CorvaneAppKit/Toast/CQPlaceholderView.h"

#include "Viewscript/ViewDSL.h"

namespace zentact {

inline std::shared_ptr<CQBaseCustomView> uBaseCustomView(
    ui::View& parent, const std::function<void(CQBaseCustomView&)>& configure = {}) {
  return add<CQBaseCustomView>(parent, configure);
}

inline std::shared_ptr<CQFadedContainerView> uFadedContainer(
    ui::View& parent, const std::function<void(CQFadedContainerView&)>& configure = {}) {
  return add<CQFadedContainerView>(parent, configure);
}

inline std::shared_ptr<CQFadedScrollViewWatchingContainer> uFadedScrollViewWatchingContainer(
    ui::View& parent,
    const std::function<void(CQFadedScrollViewWatchingContainer&)>& configure = {}) {
  return add<CQFadedScrollViewWatchingContainer>(parent, configure);
}

inline std::shared_ptr<CQGradientView> uGradientView(
    ui::View& parent, const std::function<void(CQGradientView&)>& configure = {}) {
  return add<CQGradientView>(parent, configure);
}

inline std::shared_ptr<CQDisableableButton> uDisableableButton(
    ui::View& parent, const std::function<void(CQDisableableButton&)>& configure = {}) {
  return add<CQDisableableButton>(parent, configure);
}

inline std::shared_ptr<CQSwitch> uCQSwitch(ui::View& parent,
                                           const std::function<void(CQSwitch&)>& configure = {}) {
  return add<CQSwitch>(parent, configure);
}

inline std::shared_ptr<CQIntrinsicSizedImageView> uIntrinsicSizedImageView(
    ui::View& parent, const std::function<void(CQIntrinsicSizedImageView&)>& configure = {}) {
  return add<CQIntrinsicSizedImageView>(parent, configure);
}

inline std::shared_ptr<CQLayerBackedImageView> uLayerBackedImageView(
    ui::View& parent, const std::function<void(CQLayerBackedImageView&)>& configure = {}) {
  return add<CQLayerBackedImageView>(parent, configure);
}

inline std::shared_ptr<CQPassThroughImageView> uPassthroughImageView(
    ui::View& parent, const std::function<void(CQPassThroughImageView&)>& configure = {}) {
  return add<CQPassThroughImageView>(parent, configure);
}

// A pull-down button when the flag is set, else a pop-up list.
inline std::shared_ptr<CQIntrinsicSizedPopUpButton> uIntrinsicSizedPopUpButton(
    ui::View& parent, bool pullsDown,
    const std::function<void(CQIntrinsicSizedPopUpButton&)>& configure = {}) {
  return add<CQIntrinsicSizedPopUpButton>(
      parent, std::make_shared<CQIntrinsicSizedPopUpButton>(QRectF(), pullsDown), configure);
}

inline std::shared_ptr<CQTrackingView> uTrackingView(
    ui::View& parent, const std::function<void(CQTrackingView&)>& configure = {}) {
  return add<CQTrackingView>(parent, configure);
}

inline std::shared_ptr<CQImageButton> uImageButton(
    ui::View& parent, const std::function<void(CQImageButton&)>& configure = {}) {
  return add<CQImageButton>(parent, configure);
}

inline std::shared_ptr<CQImageLabelButton> uImageLabelButton(
    ui::View& parent, const std::function<void(CQImageLabelButton&)>& configure = {}) {
  return add<CQImageLabelButton>(parent, configure);
}

inline std::shared_ptr<CQButtonGroup> uButtonGroup(
    ui::View& parent, const std::function<void(CQButtonGroup&)>& configure = {}) {
  return add<CQButtonGroup>(parent, configure);
}

inline std::shared_ptr<CQCollectionView> uCQCollectionView(
    ui::View& parent, const std::function<void(CQCollectionView&)>& configure = {}) {
  return add<CQCollectionView>(parent, configure);
}

inline std::shared_ptr<CQRoundedLabel> uRoundedLabel(
    ui::View& parent, const std::function<void(CQRoundedLabel&)>& configure = {}) {
  return add<CQRoundedLabel>(parent, configure);
}

inline std::shared_ptr<CQRoundedView> uRoundedView(
    ui::View& parent, const std::function<void(CQRoundedView&)>& configure = {}) {
  return add<CQRoundedView>(parent, configure);
}

inline std::shared_ptr<CQRoundedPieProgressView> uPieProgressView(
    ui::View& parent, const std::function<void(CQRoundedPieProgressView&)>& configure = {}) {
  return add<CQRoundedPieProgressView>(parent, configure);
}

inline std::shared_ptr<CQCircularCheckboxView> uCheckmarkView(
    ui::View& parent, const std::function<void(CQCircularCheckboxView&)>& configure = {}) {
  return add<CQCircularCheckboxView>(parent, configure);
}

inline std::shared_ptr<CQTextView> uCQTextView(
    ui::View& parent, const std::function<void(CQTextView&)>& configure = {}) {
  return add<CQTextView>(parent, configure);
}

// A text view made around the caller's text container.
inline std::shared_ptr<CQTextView> uCQTextView(
    ui::View& parent, std::shared_ptr<ui::TextContainer> textContainer,
    const std::function<void(CQTextView&)>& configure = {}) {
  return add<CQTextView>(parent, std::make_shared<CQTextView>(QRectF(), std::move(textContainer)),
                         configure);
}

// The kit's split view; the builder's own uSplitView makes a platform one, told apart by
// the configuration's parameter type.
inline std::shared_ptr<CQSplitView> uSplitView(ui::View& parent,
                                               const std::function<void(CQSplitView&)>& configure) {
  return add<CQSplitView>(parent, configure);
}

inline std::shared_ptr<CQLabel> uLabel(ui::View& parent,
                                       const std::function<void(CQLabel&)>& configure = {}) {
  return add<CQLabel>(parent, configure);
}

inline std::shared_ptr<CQMultilineLabel> uMultilineLabel(
    ui::View& parent, const std::function<void(CQMultilineLabel&)>& configure = {}) {
  return add<CQMultilineLabel>(parent, configure);
}

inline std::shared_ptr<CQMaskingLabel> uMaskingLabel(
    ui::View& parent, const std::function<void(CQMaskingLabel&)>& configure = {}) {
  return add<CQMaskingLabel>(parent, configure);
}

inline std::shared_ptr<CQTextField> uCQTextField(
    ui::View& parent, const std::function<void(CQTextField&)>& configure = {}) {
  return add<CQTextField>(parent, configure);
}

inline std::shared_ptr<CQSelfSizingTextField> uSelfSizingTextField(
    ui::View& parent, const std::function<void(CQSelfSizingTextField&)>& configure = {}) {
  return add<CQSelfSizingTextField>(parent, configure);
}

inline std::shared_ptr<CQPlaceholderView> uPlaceholderView(
    ui::View& parent, const std::function<void(CQPlaceholderView&)>& configure = {}) {
  return add<CQPlaceholderView>(parent, configure);
}

} // namespace zentact
