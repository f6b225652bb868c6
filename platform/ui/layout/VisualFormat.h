#pragma once
// The visual format language: a line of text that lays out views along one axis.
//
//   H:|-20-[name(>=50@750)]-[other(==name)]-(>=8)-|
//   V:[top][bottom(44)]
//
// "H:" (the default) places leading to trailing, "V:" top to bottom; "|" is the
// superview of the views named; "-" alone is the standard space (8 between views, 20 to
// the superview); adjacent views are flush; predicates hold a relation, a number, a
// metric or (in a view's size) another view, and an optional "@priority". Whitespace is
// not allowed.
//
// A format that cannot be read throws VisualFormatError, a typed exception that names
// the position; the constraints are made only when the whole format is read, inactive.

#include "basis/core/Error.h"
#include "ui/layout/LayoutConstraint.h"

#include <QMap>

namespace ui {

class VisualFormatError : public basis::Exception {
public:
  VisualFormatError(const QString& reason, const QString& format, int position);
  const QString& format() const { return format_; }
  // The index in the format where reading stopped.
  int position() const { return position_; }

private:
  QString format_;
  int position_;
};

std::vector<LayoutConstraintPtr> constraintsWithVisualFormat(
    const QString& format, const QMap<QString, double>& metrics,
    const QMap<QString, LayoutItem*>& views);

} // namespace ui
