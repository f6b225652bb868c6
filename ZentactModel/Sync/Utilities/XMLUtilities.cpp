#include "ZentactModel/Sync/Utilities/XMLUtilities.h"

#include "VantoCore/Utilities/MiscCategories+Decoding.h"
#include "VantoCore/Utilities/MiscCategories+HTML.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "net/html/HTMLRepair.h"

#include <QStringDecoder>

namespace zentact {

namespace {

basis::Error parserError(const std::optional<net::XMLError>& error) {
  if (!error) return basis::Error(kXMLParserErrorDomain, 0);
  return basis::Error::withDescription(kXMLParserErrorDomain, error->code, error->message);
}

QString describe(const std::optional<basis::Error>& error) {
  return error ? error->localizedDescription() : QStringLiteral("(null)");
}

long long codeOf(const std::optional<basis::Error>& error) {
  return error ? error->code() : 0;
}

std::optional<net::XMLDocument> parseStrict(const QByteArray& bytes,
                                            std::optional<basis::Error>& error) {
  auto result = net::XMLDocument::parse(bytes);
  if (result.document) return std::move(result.document);
  error = parserError(result.error);
  return std::nullopt;
}

// Reads the bytes leniently and writes them out again as well-formed XML.
std::optional<QByteArray> reserialize(const QByteArray& bytes) {
  auto result = net::XMLDocument::parseRecovering(bytes);
  if (!result.document) return std::nullopt;
  return result.document->serialize();
}

} // namespace

std::optional<net::XMLDocument> XMLUtilities::xmlDocumentForData(
    const QByteArray& data, int options, bool usingTidy, std::optional<basis::Error>& error) {
  return xmlDocumentForData(data, options, usingTidy, true, error);
}

bool XMLUtilities::isLikelyJSON(const QByteArray& data) {
  if (data.isEmpty()) return false;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString head = decoder.decode(data.left(20));
  if (decoder.hasError()) return false;
  head = head.trimmed();
  return head.startsWith(u'{') || head.startsWith(u'[');
}

std::optional<net::XMLDocument> XMLUtilities::xmlDocumentForData(
    const QByteArray& data, int /*options*/, bool usingTidy, bool usingAlternateTidy,
    std::optional<basis::Error>& error) {
  if (data.isEmpty()) return std::nullopt;
  if (auto document = parseStrict(data, error)) return document;
  if (isLikelyJSON(data)) return std::nullopt;

  const QByteArray cleaned = cleanUTF8(data);
  std::optional<net::XMLDocument> document = parseStrict(cleaned, error);
  std::optional<QString> validated;

  // The repairs between the UTF-8 cleaning and the final recovering parse; they leave
  // `document` set when one of them worked.
  const bool stop = [&]() -> bool {
    if (document) return false;
    const long long code = codeOf(error);
    if (code == kEmptyDocumentError || code == kTagNameMismatchError) return false;

    logInfo([&] {
      return QStringLiteral("XML Parser: error processing multistatus, trying custom tidy: %1")
          .arg(describe(error));
    });
    QString text;
    if (!cleaned.isEmpty()) text = validXMLString(QString::fromUtf8(cleaned));
    if (text.isEmpty()) {
      logInfo("XML fetched data is empty");
      error.reset();
      logWarn("XML Parser: failed processing empty bytes");
      return false;
    }
    validated = text;
    error.reset();
    const QByteArray validBytes = text.toUtf8();

    if (!usingTidy) {
      logInfo("XML Parser: parsing again after validating input");
      document = parseStrict(validBytes, error);
      if (document) logDetailed("XML Parser: success");
      return true;
    }
    if (!usingAlternateTidy) {
      document = parseStrict(validBytes, error);
    } else {
      logInfo("XML Parser: cleaning HTML input and trying again");
      auto repaired = net::repairHTML(validBytes, net::HTMLOutput::XHTML);
      const bool newData = std::holds_alternative<QByteArray>(repaired);
      if (newData) {
        const QByteArray& bytes = std::get<QByteArray>(repaired);
        error.reset();
        document = parseStrict(bytes, error);
        if (!document) {
          logDetailed("XML Parser: tidy failed, trying a different parser");
          if (auto again = reserialize(bytes)) {
            error.reset();
            document = parseStrict(*again, error);
          } else {
            logDetailed([&] {
              return QStringLiteral("XML Parser: that failed too: %1").arg(describe(error));
            });
          }
        }
      } else {
        error = std::get<basis::Error>(repaired);
      }
      logInfo([&] {
        return QStringLiteral("XML Parser: got xml doc? %1, new data? %2")
            .arg(document ? 1 : 0)
            .arg(newData ? 1 : 0);
      });
    }

    // The ampersand repair.
    if (document) return false;
    const long long after = codeOf(error);
    if (after == kEmptyDocumentError) {
      logDetailed("XML Parser: empty doc? failing");
    } else if (after == kTagNameMismatchError) {
      logWarn("XML Parser: invalid document, tag name mismatch, cannout parse");
    } else {
      logDetailed("XML Parser: error processing multistatus, testing for invalid ampersands");
      if (auto again = reserialize(replaceAmpersand(*validated).toUtf8())) {
        error.reset();
        document = parseStrict(*again, error);
      }
    }
    return false;
  }();
  if (stop || !usingTidy || document) return document;

  switch (codeOf(error)) {
    case kEmptyDocumentError:
      logDetailed("XML Parser: error processing multistatus, document empty; trying tidy mode");
      break;
    case kTagNameMismatchError:
      logDetailed("XML Parser: will not try tidy mode as document returned is incomplete");
      return std::nullopt;
    default:
      logInfo([&] {
        return QStringLiteral("XML Parser: error processing multistatus %1; trying tidy mode")
            .arg(describe(error));
      });
  }
  error.reset();
  auto recovered = net::XMLDocument::parseRecovering(cleaned);
  if (recovered.document) return std::move(recovered.document);
  error = parserError(recovered.error);
  logWarn([&] {
    return QStringLiteral("XML Parser: failed processing multistatus %1 (%2)")
        .arg(describe(error), validated.value_or(QStringLiteral("(null)")));
  });
  return std::nullopt;
}

} // namespace zentact
