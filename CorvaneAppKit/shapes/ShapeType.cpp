#include "CorvaneAppKit/shapes/ShapeType.h"

namespace zentact::shapes {

namespace {

constexpr std::array<const char*, kShapeTypeCount> kRawValues = {
    "line",
    "doubleLine",
    "rectangle",
    "rounded",
    "pill",
    "ellipse",
    "sticky",
    "lozenge",
    "triangle",
    "diamond",
    "star",
    "cloud",
    "bubblyCloud",
    "scribbled",
    "tornPaper",
    "scalloped",
    "zigzag",
    "curly",
    "circle",
    "hexagon",
    "octagon",
    "heart",
    "shield",
    "parentheses",
    "brackets",
    "braces",
    "angleQuotes",
    "doubleQuotes",
    "cornerMarks",
    "arrowLeft",
    "arrowRight",
    "parallelogram",
    "speechBubble",
    "trapezoid",
    "folder",
    "hexagonStraight",
    "octagonStraight",
    "ecg",
    "oceanWaves",
    "document",
    "database",
    "predefinedProcess",
    "manualInput",
    "preparation",
    "comicBubble",
    "arch",
    "quatrefoil",
    "tapedNote",
    "tapedNoteCorners",
};

} // namespace

const std::array<ShapeType, kShapeTypeCount>& allShapeTypes() {
  static const std::array<ShapeType, kShapeTypeCount> types = [] {
    std::array<ShapeType, kShapeTypeCount> all{};
    for (int i = 0; i < kShapeTypeCount; ++i) {
      all[i] = static_cast<ShapeType>(i);
    }
    return all;
  }();
  return types;
}

int shapeTypeIndex(ShapeType type) {
  return static_cast<int>(type);
}

QString rawValue(ShapeType type) {
  return QString::fromLatin1(kRawValues[shapeTypeIndex(type)]);
}

std::optional<ShapeType> shapeTypeFromRawValue(QStringView rawValue) {
  for (int i = 0; i < kShapeTypeCount; ++i) {
    if (rawValue == QLatin1StringView(kRawValues[i])) {
      return static_cast<ShapeType>(i);
    }
  }
  return std::nullopt;
}

bool isOrnamentType(ShapeType type) {
  const int index = shapeTypeIndex(type);
  return index >= shapeTypeIndex(ShapeType::parentheses) &&
         index <= shapeTypeIndex(ShapeType::cornerMarks);
}

} // namespace zentact::shapes
