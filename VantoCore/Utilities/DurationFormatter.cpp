#include "VantoCore/Utilities/DurationFormatter.h"

namespace zentact {

namespace {

// Reads the next run of decimal digits, skipping everything else before it.
std::optional<long long> nextInteger(const QString& text, qsizetype& position) {
  while (position < text.size() && !(text[position] >= u'0' && text[position] <= u'9')) ++position;
  const qsizetype start = position;
  while (position < text.size() && text[position] >= u'0' && text[position] <= u'9') ++position;
  if (position == start) return std::nullopt;
  return text.mid(start, position - start).toLongLong();
}

} // namespace

DurationFormatter::DurationFormatter()
    : formatter_(std::make_shared<basis::DateComponentsFormatter>()) {
  formatter_->setZeroFormatting(basis::DateComponentsFormatter::ZeroFormatting::pad);
}

bool DurationFormatter::getObjectValue(std::optional<basis::Value>* value, const QString& text,
                                       qsizetype* consumed) const {
  qsizetype position = 0;
  double seconds = 0;
  if (inputFormatType_ != 0) {
    const auto days = nextInteger(text, position);
    if (!days || *days < 1) return false;
    seconds = double(*days) * 86400;
  } else {
    const auto first = nextInteger(text, position);
    if (!first) return false;
    const auto second = nextInteger(text, position);
    long long hours = *first, minutes = second.value_or(0);
    if (!second && *first > 9) {
      hours = 0;
      minutes = *first;
    }
    seconds = double(hours) * 3600 + double(minutes) * 60;
    if (seconds < 0) return false;
  }
  if (value) *value = basis::Value(seconds);
  if (consumed) *consumed = position;
  return true;
}

std::optional<QString> DurationFormatter::stringForObjectValue(const basis::Value& value) const {
  if (!value.isNumber()) return std::nullopt;
  const auto seconds = value.toDouble();
  basis::DateComponents components;
  if (outputFormatType_ != 0) {
    components.day = static_cast<long long>((*seconds + 7200) / 86400);
  } else {
    const long long hours = static_cast<long long>(*seconds / 3600);
    components.hour = hours;
    components.minute = static_cast<long long>((*seconds - double(hours) * 3600) / 60);
  }
  return formatter_->string(components);
}

} // namespace zentact
