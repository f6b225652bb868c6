#include "CorvaneAppKit/Split/SplitViewState.h"

#include "CorvaneAppKit/Split/CQSplitView.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>

namespace zentact {

namespace {

// The shortest text that reads back exactly, with ".0" on whole numbers; never the locale's.
QString doubleText(double value) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  QString text = QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
  if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
    text += QStringLiteral(".0");
  return text;
}

} // namespace

SplitViewState::SplitViewState(const CQSplitView& split)
    : firstViewContainerSize(split.firstViewEffectiveSize()),
      centerViewContainerLeadingConstraintOffset(
          split.centerViewEffectiveLeadingConstraintOffset()),
      centerViewContainerTrailingConstraintOffset(
          split.centerViewEffectiveTrailingConstraintOffset()),
      secondViewContainerSize(split.secondViewEffectiveSize()),
      firstViewIsCollapsed(split.isPanelCollapsed(SplitViewDragHandle::first)),
      secondViewIsCollapsed(split.isPanelCollapsed(SplitViewDragHandle::second)) {}

double SplitViewState::getEffectiveConstraintOffset(SplitViewDragHandle side) const {
  return side == SplitViewDragHandle::first ? centerViewContainerLeadingConstraintOffset
                                            : centerViewContainerTrailingConstraintOffset;
}

QByteArray SplitViewState::saveableState() const {
  try {
    nlohmann::ordered_json json;
    json["firstViewContainerSize"] = firstViewContainerSize;
    json["centerViewContainerLeadingConstraintOffset"] = centerViewContainerLeadingConstraintOffset;
    json["centerViewContainerTrailingConstraintOffset"] =
        centerViewContainerTrailingConstraintOffset;
    json["secondViewContainerSize"] = secondViewContainerSize;
    json["firstViewIsCollapsed"] = firstViewIsCollapsed;
    json["secondViewIsCollapsed"] = secondViewIsCollapsed;
    return QByteArray::fromStdString(json.dump());
  } catch (const nlohmann::json::exception&) {
    return {};
  }
}

SplitViewState SplitViewState::load(const QByteArray& savedState) {
  const auto json = nlohmann::json::parse(savedState.toStdString(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return {};
  const auto number = [&](const char* key, double& out) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number()) return false;
    out = it->get<double>();
    return true;
  };
  const auto flag = [&](const char* key, bool& out) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
  };
  SplitViewState state;
  if (!number("firstViewContainerSize", state.firstViewContainerSize) ||
      !number("centerViewContainerLeadingConstraintOffset",
              state.centerViewContainerLeadingConstraintOffset) ||
      !number("centerViewContainerTrailingConstraintOffset",
              state.centerViewContainerTrailingConstraintOffset) ||
      !number("secondViewContainerSize", state.secondViewContainerSize) ||
      !flag("firstViewIsCollapsed", state.firstViewIsCollapsed) ||
      !flag("secondViewIsCollapsed", state.secondViewIsCollapsed))
    return {};
  return state;
}

QString SplitViewState::description() const {
  return QStringLiteral("First (size: ") + doubleText(firstViewContainerSize) +
         QStringLiteral("), Center (lead: ") +
         doubleText(centerViewContainerLeadingConstraintOffset) + QStringLiteral(", trail: ") +
         doubleText(centerViewContainerTrailingConstraintOffset) +
         QStringLiteral("), Second (size: ") + doubleText(secondViewContainerSize) +
         QStringLiteral(")");
}

} // namespace zentact
