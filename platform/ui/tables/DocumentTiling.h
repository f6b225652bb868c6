#pragma once
// Inside ui: what the virtualised lists (tables, collection views) share about the clip
// view they are the document of.

#include "ui/scroll/ClipView.h"

#include "basis/notify/NotificationCenter.h"
#include "basis/notify/ObservationToken.h"

#include <functional>

namespace ui::detail {

// The part of a list that shows: the clip view's visible part when the list is its
// document, its bounds inside any other superview, nothing outside one.
inline QRectF visibleAreaOfList(const View& list) {
  if (auto* clip = dynamic_cast<ClipView*>(list.superview()); clip && clip->documentView() == &list)
    return clip->documentVisibleRect();
  return list.superview() ? list.bounds() : QRectF();
}

// Calls `scrolled` whenever the clip view around the list scrolls; an empty token when the
// list is not in a clip view.
inline basis::ObservationToken observeScrolling(const View& list, std::function<void()> scrolled) {
  auto* clip = dynamic_cast<ClipView*>(list.superview());
  if (!clip) return {};
  clip->setPostsBoundsChangedNotifications(true);
  return basis::NotificationCenter::defaultCenter().addObserver(
      QLatin1String(kViewBoundsDidChangeNotification), clip,
      [scrolled = std::move(scrolled)](const basis::Notification&) { scrolled(); });
}

} // namespace ui::detail
