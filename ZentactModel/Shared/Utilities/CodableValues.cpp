#include "ZentactModel/Shared/Utilities/CodableValues.h"

#include "Fundex/Formatter/ISO8601Formatters.h"

#include <array>

namespace zentact {

namespace {
constexpr std::array<const char*, 5> kTrueWords{"true", "yes", "1", "y", "t"};
constexpr std::array<const char*, 5> kFalseWords{"false", "no", "0", "n", "f"};

bool isOneOf(const QString& text, const std::array<const char*, 5>& words) {
  for (const char* word : words)
    if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
  return false;
}
} // namespace

void jsonDecode(const basis::JsonDecoder& in, AnyKindOfBool& flag) {
  const basis::Json& node = in.node();
  if (node.is_null()) {
    flag.value.reset();
  } else if (node.is_string()) {
    const QString text = in.get<QString>();
    if (isOneOf(text, kTrueWords))
      flag.value = true;
    else if (isOneOf(text, kFalseWords))
      flag.value = false;
    else
      in.fail(QStringLiteral("\"%1\" is no Boolean").arg(text));
  } else if (node.is_number()) {
    const long long number = in.get<long long>();
    if (number != 0 && number != 1) in.fail(QStringLiteral("%1 is no Boolean").arg(number));
    flag.value = number == 1;
  } else {
    flag.value = in.get<bool>();
  }
}

void jsonEncode(basis::JsonEncoder& out, const AnyKindOfBool& flag) {
  out.setValue(flag.value.value_or(false));
}

void jsonDecode(const basis::JsonDecoder& in, NullableDateOnlyValue& date) {
  date.value.reset();
  if (!in.node().is_string()) return;
  date.value = SharedFormatters::iso8601withDateOnlyLegacy().date(in.get<QString>());
}

void jsonEncode(basis::JsonEncoder& out, const NullableDateOnlyValue& date) {
  if (date.value)
    out.setValue(SharedFormatters::iso8601withDateOnlyLegacy().string(*date.value));
  else
    out.node() = nullptr;
}

} // namespace zentact
