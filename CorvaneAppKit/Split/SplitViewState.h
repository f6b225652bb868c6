#pragma once
// The remembered sizes and collapsed flags of a split view's side panes. A split view
// takes one snapshot at the first update of every drag and saves one, as JSON, into the
// user defaults whenever its layout settles, under its window's identifier +
// ".com.corvane.CorvaneAppKit.CQSplitView.saved". Reading never fails: data that is
// empty, not JSON or lacks a member gives the zero state.
// Any thread (a value).

#include <QByteArray>
#include <QString>

namespace zentact {

class CQSplitView;
enum class SplitViewDragHandle;

struct SplitViewState {
  double firstViewContainerSize = 0;
  double centerViewContainerLeadingConstraintOffset = 0;
  double centerViewContainerTrailingConstraintOffset = 0;
  double secondViewContainerSize = 0;
  bool firstViewIsCollapsed = false;
  bool secondViewIsCollapsed = false;

  SplitViewState() = default;
  explicit SplitViewState(const CQSplitView& splitView);

  bool operator==(const SplitViewState&) const = default;
  double getEffectiveConstraintOffset(SplitViewDragHandle side) const;
  // The six members as JSON; empty data when encoding fails.
  QByteArray saveableState() const;
  static SplitViewState load(const QByteArray& savedState);
  // "First (size: 250.0), Center (lead: 250.0, trail: -120.0), Second (size: 120.0)".
  QString description() const;
};

} // namespace zentact
