#pragma once
// DataDetector: finds postal addresses, links and phone numbers in free text for the
// parser's data-detector pass. The system detector finds links with basis's link
// detector and phone numbers with libphonenumber's matcher (leniency "valid", the region
// of the current locale, "US" when it names none); it recognises no postal addresses,
// for which the parser's own address passes exist. Other detectors (tests) supply
// address results as well. Any thread; a detector keeps no state between calls.

#include "basis/text/TextRange.h"
#include "basis/url/Url.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentact {

struct DetectedData {
  // The kinds with their checking-type values.
  enum class Type { phoneNumber = 2048, link = 32, address = 16 };
  Type type = Type::link;
  // UTF-16 range in the searched text.
  basis::TextRange range;
  // Address results: "Street", "City", "State", "ZIP", "Country" to text.
  std::optional<QMap<QString, QString>> addressComponents;
  // Link results.
  std::optional<basis::Url> url;
};

class DataDetector {
public:
  virtual ~DataDetector() = default;
  // Every result in the text, in text order.
  virtual std::vector<DetectedData> matches(const QString& text) const = 0;
};

// Makes a detector; may throw a basis::Exception when none can be made.
using DataDetectorFactory = std::function<std::unique_ptr<DataDetector>()>;

// Links and phone numbers, as described above.
std::unique_ptr<DataDetector> makeSystemDataDetector();

} // namespace zentact
