#pragma once
// The small value types of constraint-based layout: attributes, relations, priorities
// and orientations, with the raw values interface archives and restored state use.

#include <QString>

namespace ui {

enum class LayoutAttribute {
  notAnAttribute = 0,
  left = 1,
  right = 2,
  top = 3,
  bottom = 4,
  leading = 5,
  trailing = 6,
  width = 7,
  height = 8,
  centerX = 9,
  centerY = 10,
  lastBaseline = 11,
  firstBaseline = 12,
};

enum class LayoutRelation { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };

// Horizontal or vertical, as priorities of hugging and compression are given.
enum class LayoutOrientation { horizontal = 0, vertical = 1 };

// 1 to 1000; 1000 is required, anything lower may be given up for a stronger constraint.
using LayoutPriority = float;
inline constexpr LayoutPriority kLayoutPriorityRequired = 1000;
inline constexpr LayoutPriority kLayoutPriorityDefaultHigh = 750;
inline constexpr LayoutPriority kLayoutPriorityDragThatCanResizeWindow = 510;
inline constexpr LayoutPriority kLayoutPriorityWindowSizeStayPut = 500;
inline constexpr LayoutPriority kLayoutPriorityDragThatCannotResizeWindow = 490;
inline constexpr LayoutPriority kLayoutPriorityDefaultLow = 250;
inline constexpr LayoutPriority kLayoutPriorityFittingSizeCompression = 50;

// Edge distances, as the stack and scroll views take them (top, left, bottom, right).
struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// "leading", "width", … as logs and descriptions write them.
QString layoutAttributeName(LayoutAttribute attribute);

// Whether the attribute places an edge or centre along the x axis, along the y axis, or
// is a size.
bool isHorizontalAttribute(LayoutAttribute attribute);
bool isDimensionAttribute(LayoutAttribute attribute);

} // namespace ui
