#pragma once
// The 49 node shape types of the kit, named by their stored raw values. The order is
// part of the interface: the index of a type is its position here. Any thread.

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace zentact::shapes {

enum class ShapeType {
  line,
  doubleLine,
  rectangle,
  rounded,
  pill,
  ellipse,
  sticky,
  lozenge,
  triangle,
  diamond,
  star,
  cloud,
  bubblyCloud,
  scribbled,
  tornPaper,
  scalloped,
  zigzag,
  curly,
  circle,
  hexagon,
  octagon,
  heart,
  shield,
  parentheses,
  brackets,
  braces,
  angleQuotes,
  doubleQuotes,
  cornerMarks,
  arrowLeft,
  arrowRight,
  parallelogram,
  speechBubble,
  trapezoid,
  folder,
  hexagonStraight,
  octagonStraight,
  ecg,
  oceanWaves,
  document,
  database,
  predefinedProcess,
  manualInput,
  preparation,
  comicBubble,
  arch,
  quatrefoil,
  tapedNote,
  tapedNoteCorners,
};

inline constexpr int kShapeTypeCount = 49;

// Every type in declaration order.
const std::array<ShapeType, kShapeTypeCount>& allShapeTypes();
int shapeTypeIndex(ShapeType type);
QString rawValue(ShapeType type);
// Exact, case-sensitive match of a raw value.
std::optional<ShapeType> shapeTypeFromRawValue(QStringView rawValue);
// The six types that frame text with a pair of marks instead of an outline.
bool isOrnamentType(ShapeType type);

} // namespace zentact::shapes
