#include "ZentactModel/Sync/ServiceTasks/NetworkClients/WebDAVRequest/WebDAVRequestClient.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/Utilities/XMLUtilities.h"
#include "basis/values/Json.h"
#include "net/html/HTMLRepair.h"
#include "net/xml/XMLDocument.h"

#include <QRegularExpression>

namespace zentact {

namespace {

const QString& dav() {
  return net::kDAVNamespace;
}

basis::Value::Array hrefTexts(const net::XMLElement& element) {
  basis::Value::Array list;
  for (const auto* href : element.children(dav(), QStringLiteral("href")))
    list.append(href->text());
  return list;
}

basis::Value::Array childNames(const QList<const net::XMLElement*>& parents) {
  basis::Value::Array names;
  for (const auto* parent : parents)
    for (const auto* child : parent->childElements())
      names.append(WebDAVRequestClient::qualifiedName(*child));
  return names;
}

} // namespace

// ---- Accessors

std::optional<net::HTTPURLResponse> WebDAVRequestClient::response() const {
  std::lock_guard lock(mutex_);
  return response_;
}

std::optional<basis::Error> WebDAVRequestClient::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::optional<QByteArray> WebDAVRequestClient::responseData() const {
  std::lock_guard lock(mutex_);
  return fetchedData_;
}

double WebDAVRequestClient::responseSeconds() const {
  if (!responseTime_ || !requestTime_) return 0;
  return responseTime_->timeIntervalSince(*requestTime_);
}

// ---- Parsing

long long WebDAVRequestClient::statusValueFromString(const std::optional<QString>& text) {
  if (!text) return 0;
  static const QRegularExpression separators(QStringLiteral("[ \\t]"));
  const auto parts = text->split(separators);
  if (parts.size() < 2) return 0;
  bool ok = false;
  const long long value = parts[1].toLongLong(&ok);
  return ok ? value : 0;
}

bool WebDAVRequestClient::isEqualToHREF(const QString& href, const std::optional<QString>& other) {
  if (!other) return false;
  auto slash = [](QString s) { return s.endsWith(u'/') ? s : s + u'/'; };
  return slash(href) == slash(*other);
}

QString WebDAVRequestClient::qualifiedName(const net::XMLElement& element) {
  return inNamespace(element.localName(), element.namespaceURI());
}

basis::Value WebDAVRequestClient::valueForElement(const net::XMLElement& element,
                                                  const QString& property) {
  if (property == u"principal-collection-set") {
    auto hrefs = hrefTexts(element);
    return hrefs.isEmpty() ? basis::Value(element.text()) : basis::Value(hrefs);
  }
  if (property == u"current-user-principal") {
    if (element.firstChild(dav(), QStringLiteral("unauthenticated")))
      return QStringLiteral("unauthenticated");
    return element.text();
  }
  if (property == u"resourcetype") return childNames({&element});
  if (property == u"group-membership" || property == u"group-member-set") return hrefTexts(element);
  if (property == u"current-user-privilege-set")
    return childNames(element.children(dav(), QStringLiteral("privilege")));
  if (property == u"principal-search-property-set") {
    QList<const net::XMLElement*> props;
    for (const auto* search : element.children(dav(), QStringLiteral("principal-search-property")))
      props += search->children(dav(), QStringLiteral("prop"));
    return childNames(props);
  }
  if (property == u"supported-report-set") {
    // Some servers leave out the report wrapper and put the report's element right
    // inside supported-report.
    basis::Value::Array names;
    for (const auto* supported : element.children(dav(), QStringLiteral("supported-report"))) {
      const auto reports = supported->children(dav(), QStringLiteral("report"));
      if (!reports.isEmpty())
        names += childNames(reports);
      else
        names += childNames({supported});
    }
    return names;
  }
  if (property == u"need-privileges") {
    auto holders = element.children(dav(), QStringLiteral("need-privileges"));
    if (holders.isEmpty()) holders = {&element};
    basis::Value::Array pairs;
    for (const auto* holder : holders)
      for (const auto* resource : holder->children(dav(), QStringLiteral("resource")))
        for (const auto* href : resource->children(dav(), QStringLiteral("href")))
          for (const auto* privilege : resource->children(dav(), QStringLiteral("privilege")))
            for (const auto* kind : privilege->childElements()) {
              basis::Value::Dictionary pair;
              pair.insert(QStringLiteral("href"), href->text());
              pair.insert(QStringLiteral("privilege"), qualifiedName(*kind));
              pairs.append(pair);
            }
    return pairs;
  }
  return element.text();
}

basis::Value::Dictionary WebDAVRequestClient::propstatDictForElement(
    const net::XMLElement& element) {
  basis::Value::Dictionary dict;
  for (const auto* prop : element.children(dav(), QStringLiteral("prop")))
    for (const auto* child : prop->childElements()) {
      const QString name = qualifiedName(*child);
      auto value = valueForElement(*child, name);
      if (!value.isNull()) dict.insert(name, value);
    }
  const auto* status = element.firstChild(dav(), QStringLiteral("status"));
  dict.insert(QStringLiteral("property status"),
              status ? statusValueFromString(status->text()) : 0LL);
  if (const auto* description = element.firstChild(dav(), QStringLiteral("responsedescription")))
    dict.insert(QStringLiteral("responsedescription"), description->text());
  return dict;
}

basis::Value::Array WebDAVRequestClient::responseArrayForElement(const net::XMLElement& element,
                                                                 bool trim) {
  auto responses = element.children(dav(), QStringLiteral("response"));
  if (responses.isEmpty()) responses = element.children(dav(), QStringLiteral("sync-response"));
  basis::Value::Array result;
  for (const auto* response : responses) {
    basis::Value::Dictionary dict;
    basis::Value::Array propstats;
    for (const auto* child : response->childElements()) {
      const QString name = qualifiedName(*child);
      QString text = child->text();
      if (text.startsWith(u'\n')) {
        if (trim) {
          text.remove(0, 1);
        } else {
          logDetailed([&] {
            return QStringLiteral("%1: skipped trimming property '%2' -> %3")
                .arg(logPrefix(), name, text);
          });
        }
      }
      if (name == u"status")
        dict.insert(name, statusValueFromString(text));
      else if (name == u"propstat")
        propstats.append(propstatDictForElement(*child));
      else
        dict.insert(name, text);
    }
    if (!propstats.isEmpty()) dict.insert(QStringLiteral("propstat"), propstats);
    result.append(dict);
  }
  return result;
}

void WebDAVRequestClient::storeParseError(const std::optional<basis::Error>& error) {
  std::lock_guard lock(mutex_);
  error_ = error;
}

std::optional<net::XMLElement> WebDAVRequestClient::parseXMLRoot(
    const QByteArray& body, std::optional<basis::Error>& error) {
  auto document = XMLUtilities::xmlDocumentForData(body, 0, !skipTidyInvalidXMLResponse, error);
  if (!document) {
    // A cascade that gave up without naming a reason still failed.
    if (!error) error = basis::Error(kXMLParserErrorDomain, 0);
    return std::nullopt;
  }
  return document->root();
}

void WebDAVRequestClient::calcResultsDict() {
  std::optional<net::HTTPURLResponse> response;
  QByteArray body;
  {
    std::lock_guard lock(mutex_);
    if (!response_) return;
    response = response_;
    body = fetchedData_.value_or(QByteArray());
    resultsDict_ = basis::Value::Dictionary();
  }
  basis::Value::Dictionary dict;
  const int status = response->statusCode();
  dict.insert(QStringLiteral("status"), status);
  basis::Value::Dictionary headers;
  for (const auto& field : response->headers().fields()) headers.insert(field.first, field.second);
  if (!headers.isEmpty()) dict.insert(QStringLiteral("headers"), headers);
  dict.insert(QStringLiteral("url"), response->url().absoluteString());
  auto store = [&] {
    std::lock_guard lock(mutex_);
    resultsDict_ = dict;
  };
  auto discard = [&](const std::optional<basis::Error>& error) {
    std::lock_guard lock(mutex_);
    error_ = error;
    resultsDict_.reset();
  };
  // The JSON failure rule: the client's error, no result dictionary.
  auto parseExpectedJSON = [&]() -> bool {
    std::optional<basis::Error> error;
    if (!body.isEmpty()) {
      try {
        dict.insert(QStringLiteral("jsonObj"), basis::readJson(body));
        return true;
      } catch (const std::exception& e) {
        error = basis::Error::withDescription(QStringLiteral("NSCocoaErrorDomain"), 3840,
                                              QString::fromUtf8(e.what()));
      }
    }
    {
      discard(error);
      logWarn([&] {
        return QStringLiteral("%1: error processing expected json: %2")
            .arg(logPrefix(), error ? error->localizedDescription() : QStringLiteral("(null)"));
      });
      return false;
    }
  };

  if (expectJSONRawResponse) {
    dict.insert(QStringLiteral("jsonRaw"), body);
    store();
    return;
  }
  if (status == 200 || (status == 207 && expectJSONResponse)) {
    if (expectJSONResponse) {
      if (parseExpectedJSON()) store();
      return;
    }
    if (method_ == u"REPORT" || expectXMLResponse) {
      std::optional<basis::Error> parseError;
      std::optional<net::XMLElement> root;
      if (!body.isEmpty()) root = parseXMLRoot(body, parseError);
      if (root) {
        const QString name = qualifiedName(*root);
        dict.insert(name, valueForElement(*root, name));
      } else {
        storeParseError(parseError);
        if (!body.isEmpty())
          logWarn([&] {
            return QStringLiteral("%1: error processing report %2 (%3)")
                .arg(logPrefix(), parseError->localizedDescription(), QString::fromUtf8(body));
          });
      }
    }
    store();
    return;
  }
  if (status == 207) {
    std::optional<basis::Error> parseError;
    std::optional<net::XMLElement> root;
    if (!body.isEmpty()) root = parseXMLRoot(body, parseError);
    if (!root) {
      discard(parseError);
      logWarn([&] {
        return QStringLiteral("%1: error processing multistatus %2, skipped tidy? %3")
            .arg(logPrefix(),
                 parseError ? parseError->localizedDescription() : QStringLiteral("(null)"))
            .arg(skipTidyInvalidXMLResponse ? 1 : 0);
      });
      return;
    }
    if (logResponseDict) {
      logResponseDict = false;
      logDetailed([&] {
        return QStringLiteral("%1: finished parsing: %2")
            .arg(logPrefix(), QString::fromUtf8(net::XMLDocument(*root).serialize()));
      });
    }
    dict.insert(QStringLiteral("multistatus"), responseArrayForElement(*root, true));
    if (const auto* description = root->firstChild(dav(), QStringLiteral("responsedescription")))
      dict.insert(QStringLiteral("responsedescription"), description->text());
    if (const auto* token = root->firstChild(dav(), QStringLiteral("sync-token")))
      dict.insert(QStringLiteral("sync-token"), token->text());
    store();
    return;
  }
  if ((status < 400 || status > 500) && status != 507) {
    store();
    return;
  }

  if (!expectJSONResponse &&
      (response->mimeType() == u"application/json" || XMLUtilities::isLikelyJSON(body))) {
    try {
      const basis::Value json = basis::readJson(body);
      logInfo([&] { return QStringLiteral("%1: Detected JSON error response").arg(logPrefix()); });
      dict.insert(QStringLiteral("jsonObj"), json);
      const auto& error = json["error"];
      if (error.isDictionary() && error.contains(QStringLiteral("message")) &&
          error.contains(QStringLiteral("status"))) {
        basis::Value::Dictionary entry;
        entry.insert(QStringLiteral("json-error"), error["message"]);
        entry.insert(QStringLiteral("error-status"), error["status"]);
        dict.insert(QStringLiteral("error"), basis::Value::Array{entry});
        store();
        return;
      }
    } catch (const std::exception&) {}
  }
  const QString prefix = QString::fromUtf8(body.left(16)).toLower();
  if (!expectJSONResponse && (prefix.contains(u"<html>") || prefix.contains(u"<!doctype html>"))) {
    const QString text = net::plainTextFromHTML(body);
    if (!text.isEmpty()) {
      basis::Value::Dictionary entry;
      entry.insert(QString(), text);
      dict.insert(QStringLiteral("error"), basis::Value::Array{entry});
    }
    store();
    return;
  }
  if (body.isEmpty()) {
    store();
    return;
  }
  if (expectJSONResponse) {
    if (parseExpectedJSON()) store();
    return;
  }
  std::optional<basis::Error> parseError;
  auto root = parseXMLRoot(body, parseError);
  if (!root) {
    storeParseError(parseError);
    logWarn([&] {
      return QStringLiteral("%1: no error found for failed response: %2 (error reason: %3)")
          .arg(logPrefix(), prefix, parseError->localizedDescription());
    });
    store();
    return;
  }
  const net::XMLElement* holder = &*root;
  if (root->localName() == u"multistatus") {
    const auto children = root->childElements();
    holder = children.isEmpty() ? nullptr : children.first();
  }
  basis::Value::Array errors;
  if (holder)
    for (const auto* child : holder->childElements()) {
      const QString name = qualifiedName(*child);
      auto value = valueForElement(*child, name);
      if (name.isEmpty() || value.isNull()) continue;
      basis::Value::Dictionary entry;
      entry.insert(name, value);
      errors.append(entry);
    }
  dict.insert(QStringLiteral("error"), errors);
  store();
}

bool WebDAVRequestClient::isInternalServerErrorFromLastRequest() {
  bool built = false;
  {
    std::lock_guard lock(mutex_);
    built = resultsDict_.has_value();
  }
  if (!built) calcResultsDict();
  std::lock_guard lock(mutex_);
  return resultsDict_ && (*resultsDict_)[QStringLiteral("status")].toInt() == 500;
}

std::optional<basis::Value::Dictionary> WebDAVRequestClient::unprocessedResultFromLastRequest() {
  bool built = false;
  {
    std::lock_guard lock(mutex_);
    built = resultsDict_.has_value();
  }
  if (!built) calcResultsDict();
  std::lock_guard lock(mutex_);
  auto result = std::move(resultsDict_);
  resultsDict_.reset();
  return result;
}

} // namespace zentact
