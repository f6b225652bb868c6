#include "Parsella/Parser/DataDetector.h"

#include "basis/links/LinkDetector.h"
#include "basis/time/Locale.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>

namespace zentact {

namespace {

class SystemDataDetector : public DataDetector {
public:
  std::vector<DetectedData> matches(const QString& text) const override {
    std::vector<DetectedData> results;
    for (const basis::DetectedLink& link : basis::detectLinks(text))
      results.push_back({DetectedData::Type::link, link.range, std::nullopt, link.url});

    using i18n::phonenumbers::PhoneNumberMatch;
    using i18n::phonenumbers::PhoneNumberMatcher;
    using i18n::phonenumbers::PhoneNumberUtil;
    const QByteArray utf8 = text.toUtf8();
    const QString region = basis::Locale::current().regionCode().value_or(QStringLiteral("US"));
    PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), utf8.toStdString(),
                               region.toStdString(), PhoneNumberMatcher::VALID,
                               std::numeric_limits<int>::max());
    PhoneNumberMatch match;
    while (matcher.HasNext() && matcher.Next(&match)) {
      // The matcher counts bytes of the UTF-8 text.
      const qsizetype start = QString::fromUtf8(utf8.left(match.start())).size();
      const qsizetype length = QString::fromStdString(match.raw_string()).size();
      if (start + length > text.size()) continue;
      results.push_back(
          {DetectedData::Type::phoneNumber, {start, length}, std::nullopt, std::nullopt});
    }
    std::stable_sort(results.begin(), results.end(), [](const auto& a, const auto& b) {
      return a.range.location < b.range.location;
    });
    return results;
  }
};

} // namespace

std::unique_ptr<DataDetector> makeSystemDataDetector() {
  return std::make_unique<SystemDataDetector>();
}

} // namespace zentact
