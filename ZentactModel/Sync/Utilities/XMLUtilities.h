#pragma once
// XMLUtilities: server answers into XML documents. Servers send XML that is not always
// well formed (stray invalid UTF-8, control characters, raw ampersands, HTML error
// pages, bodies cut off in transit), so the reader walks one fixed cascade of repairs:
// strict parse, JSON check, UTF-8 cleaning, character validation, HTML cleaning or a
// plain re-parse, ampersand repair, recovering parse. A body cut off in transit (a tag
// name mismatch) is never "repaired" into a document.
//
// Parsing never touches the network, expands DTD entities or loads DTDs (net's XML
// layer). Stateless; any thread.

#include "basis/core/Error.h"
#include "net/xml/XMLDocument.h"

#include <QByteArray>

#include <optional>

namespace zentact {

// The domain of parser errors; the code is libxml2's parser error number.
inline const QString kXMLParserErrorDomain = QStringLiteral("NSXMLParserErrorDomain");

class XMLUtilities {
public:
  // libxml2's parser error numbers the cascade tells apart.
  static constexpr long long kEmptyDocumentError = 4;
  static constexpr long long kTagNameMismatchError = 76;

  // The cascade with the HTML cleaning pass on.
  static std::optional<net::XMLDocument> xmlDocumentForData(const QByteArray& data, int options,
                                                            bool usingTidy,
                                                            std::optional<basis::Error>& error);
  // None on failure, with the last error of the cascade in `error` (cleared where the
  // text turned out empty). An empty input leaves `error` alone.
  static std::optional<net::XMLDocument> xmlDocumentForData(const QByteArray& data, int options,
                                                            bool usingTidy, bool usingAlternateTidy,
                                                            std::optional<basis::Error>& error);
  // Whether the first non-blank character of the first 20 bytes opens a JSON object or
  // array.
  static bool isLikelyJSON(const QByteArray& data);
};

} // namespace zentact
