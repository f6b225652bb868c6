#include "ZentactModel/Sync/ServiceTasks/NetworkClients/WebDAVRequest/WebDAVRequestClient.h"

#include "VantoCore/Utilities/MiscCategories+Strings.h"
#include "net/xml/XMLDocument.h"

#include <QDateTime>
#include <QRegularExpression>

namespace zentact {

namespace {

const QString kContentType = QStringLiteral("Content-Type");
const QString kXMLContentType = QStringLiteral("text/xml; charset=UTF-8");

net::XMLElement element(const QString& qualifiedName) {
  const auto [ns, local] = WebDAVRequestClient::getNamespaceAndProperty(qualifiedName);
  return net::XMLElement(ns, local);
}

net::XMLElement& addChild(net::XMLElement& parent, const QString& qualifiedName) {
  return parent.addChild(element(qualifiedName));
}

QByteArray document(net::XMLElement root) {
  return net::XMLDocument(std::move(root)).serialize();
}

// Appends the elements of property dictionaries ("property", "name", "namespace",
// "attributes", "value", "iscdata", "sub properties") to an element.
void addPropertyDicts(const basis::Value::Array& dicts, net::XMLElement& parent) {
  for (const auto& dict : dicts) {
    const auto property = dict["property"].toString();
    if (dict["iscdata"].toBool().value_or(false)) {
      // The XML layer writes no CDATA sections; escaped text carries the same value.
      if (auto value = dict["value"].toString()) parent.addText(*value);
      continue;
    }
    if (!property) continue;
    auto& child = addChild(parent, *property);
    if (auto name = dict["name"].toString()) child.setAttribute(QStringLiteral("name"), *name);
    if (auto ns = dict["namespace"].toString())
      child.setAttribute(QStringLiteral("namespace"), *ns);
    if (const auto* attributes = dict["attributes"].dictionaryIf())
      for (auto it = attributes->begin(); it != attributes->end(); ++it)
        child.setAttribute(it.key(), it.value().toString().value_or(QString()));
    if (auto value = dict["value"].toString()) child.addText(*value);
    if (const auto* sub = dict["sub properties"].arrayIf()) addPropertyDicts(*sub, child);
  }
}

basis::Value::Dictionary propertyDict(const QString& property,
                                      std::optional<QString> value = std::nullopt,
                                      basis::Value::Array sub = {}) {
  basis::Value::Dictionary dict;
  dict.insert(QStringLiteral("property"), property);
  if (value) dict.insert(QStringLiteral("value"), *value);
  if (!sub.isEmpty()) dict.insert(QStringLiteral("sub properties"), sub);
  return dict;
}

} // namespace

const QString WebDAVRequestClient::kMultiputNamespaceURI =
    QStringLiteral("http://me.com/_namespace/");

// ---- Qualified names

QString WebDAVRequestClient::inNamespace(const QString& localName,
                                         const std::optional<QString>& ns) {
  if (!ns || ns->isEmpty() || *ns == net::kDAVNamespace) return localName;
  return QStringLiteral("%1 %2").arg(*ns, localName);
}

std::pair<QString, QString> WebDAVRequestClient::getNamespaceAndProperty(const QString& name) {
  const auto space = name.indexOf(u' ');
  if (space < 0) return {net::kDAVNamespace, name};
  return {name.left(space), name.mid(space + 1)};
}

QString WebDAVRequestClient::withPrefix(const QString& localName, const QString& prefix) {
  return QStringLiteral("%1:%2").arg(prefix, localName);
}

QString WebDAVRequestClient::stringFromDepth(long long depth) {
  if (depth == 0) return QStringLiteral("0");
  if (depth == 1) return QStringLiteral("1");
  return QStringLiteral("infinity");
}

QString WebDAVRequestClient::parentCollectionURL(const QString& url) {
  QString path = url;
  if (path.endsWith(u'/')) path.chop(1);
  return path.left(path.lastIndexOf(u'/') + 1);
}

std::optional<QString> WebDAVRequestClient::iCalendarStringFromDate(
    const std::optional<basis::Date>& date) {
  if (!date) return std::nullopt;
  const auto ms = static_cast<qint64>(date->unixTime() * 1000.0);
  // Qt's own formatting of a UTC date ignores the user's locale, calendar and zone.
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
      .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

std::optional<basis::Date> WebDAVRequestClient::dateFromiCalendarString(
    const std::optional<QString>& text) {
  static const QRegularExpression pattern(QStringLiteral("^\\d{8}T\\d{6}Z$"));
  if (!text || !pattern.match(*text).hasMatch()) return std::nullopt;
  auto parsed = QDateTime::fromString(text->left(15), QStringLiteral("yyyyMMdd'T'HHmmss"));
  if (!parsed.isValid()) return std::nullopt;
  parsed.setTimeSpec(Qt::UTC);
  return basis::Date::fromUnix(static_cast<double>(parsed.toSecsSinceEpoch()));
}

// ---- Bodies

QByteArray WebDAVRequestClient::propfindBody(const QStringList& properties) {
  net::XMLElement root(net::kDAVNamespace, QStringLiteral("propfind"));
  if (properties.isEmpty()) {
    root.addChild(net::kDAVNamespace, QStringLiteral("propname"));
  } else {
    auto& prop = root.addChild(net::kDAVNamespace, QStringLiteral("prop"));
    for (const auto& name : properties) addChild(prop, name);
  }
  return document(std::move(root));
}

std::optional<net::XMLElement> WebDAVRequestClient::elementForProperty(const QString& property,
                                                                       const basis::Value& value,
                                                                       net::XMLElement& parent) {
  const auto* list = value.arrayIf();
  if (!list) return std::nullopt;
  if (property == u"group-member-set") {
    for (const auto& member : *list)
      if (auto href = member.toString())
        parent.addChild(net::kDAVNamespace, QStringLiteral("href")).addText(*href);
  } else if (property == u"resourcetype") {
    for (const auto& type : *list)
      if (auto name = type.toString()) addChild(parent, *name);
  }
  return std::nullopt;
}

namespace {

// The settings of PROPPATCH and the extended MKCOL: the element hook, then string text.
template <typename Hook>
void addSettings(net::XMLElement& prop, const basis::Value::Dictionary& values, Hook&& hook) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (it.value().isNull()) continue;
    auto& child = addChild(prop, it.key());
    if (auto returned = hook(it.key(), it.value(), child))
      child.addChild(std::move(*returned));
    else if (const auto* text = it.value().stringIf())
      child.addText(*text);
  }
}

} // namespace

QByteArray WebDAVRequestClient::proppatchBody(const basis::Value::Dictionary& values) {
  net::XMLElement root(net::kDAVNamespace, QStringLiteral("propertyupdate"));
  bool anySet = false, anyRemoved = false;
  for (const auto& value : values) (value.isNull() ? anyRemoved : anySet) = true;
  if (anySet) {
    auto& prop = root.addChild(net::kDAVNamespace, QStringLiteral("set"))
                     .addChild(net::kDAVNamespace, QStringLiteral("prop"));
    addSettings(prop, values, [this](const QString& p, const basis::Value& v, net::XMLElement& e) {
      return elementForProperty(p, v, e);
    });
  }
  if (anyRemoved) {
    auto& prop = root.addChild(net::kDAVNamespace, QStringLiteral("remove"))
                     .addChild(net::kDAVNamespace, QStringLiteral("prop"));
    for (auto it = values.begin(); it != values.end(); ++it)
      if (it.value().isNull()) addChild(prop, it.key());
  }
  return document(std::move(root));
}

QByteArray WebDAVRequestClient::mkcolBody(const QStringList& resourceTypes,
                                          const basis::Value::Dictionary& values) {
  net::XMLElement root(net::kDAVNamespace, QStringLiteral("mkcol"));
  auto& prop = root.addChild(net::kDAVNamespace, QStringLiteral("set"))
                   .addChild(net::kDAVNamespace, QStringLiteral("prop"));
  auto& types = prop.addChild(net::kDAVNamespace, QStringLiteral("resourcetype"));
  types.addChild(net::kDAVNamespace, QStringLiteral("collection"));
  for (const auto& type : resourceTypes) addChild(types, type);
  addSettings(prop, values, [this](const QString& p, const basis::Value& v, net::XMLElement& e) {
    return elementForProperty(p, v, e);
  });
  return document(std::move(root));
}

QByteArray WebDAVRequestClient::reportBody(const QString& rootName,
                                           const basis::Value::Array& propertyDicts,
                                           const std::optional<QString>& paramName,
                                           const std::optional<QString>& paramValue) {
  net::XMLElement root = element(rootName);
  if (paramName) root.setAttribute(*paramName, paramValue.value_or(QString()));
  addPropertyDicts(propertyDicts, root);
  return document(std::move(root));
}

basis::Value::Array WebDAVRequestClient::syncCollectionPropertyDicts(
    const std::optional<QString>& token, const QStringList& properties,
    bool useSyncLevelInsteadOfDepth, long long limit) {
  basis::Value::Array dicts;
  dicts.append(propertyDict(QStringLiteral("sync-token"), token.value_or(QString())));
  if (useSyncLevelInsteadOfDepth)
    dicts.append(propertyDict(QStringLiteral("sync-level"), QStringLiteral("1")));
  if (limit > 0)
    dicts.append(propertyDict(QStringLiteral("limit"), std::nullopt,
                              {propertyDict(QStringLiteral("nresults"), QString::number(limit))}));
  if (!properties.isEmpty()) {
    basis::Value::Array props;
    for (const auto& name : properties) props.append(propertyDict(name));
    dicts.append(propertyDict(QStringLiteral("prop"), std::nullopt, props));
  }
  return dicts;
}

QByteArray WebDAVRequestClient::principalPropertySearchBody(const QString& substring,
                                                            const QStringList& propertiesToSearch,
                                                            const QStringList& propertiesToReport) {
  net::XMLElement root(net::kDAVNamespace, QStringLiteral("principal-property-search"));
  root.setAttribute(QStringLiteral("test"), QStringLiteral("anyof"));
  for (const auto& name : propertiesToSearch) {
    auto& search = root.addChild(net::kDAVNamespace, QStringLiteral("property-search"));
    addChild(search.addChild(net::kDAVNamespace, QStringLiteral("prop")), name);
    auto& match = search.addChild(net::kDAVNamespace, QStringLiteral("match"));
    match.setAttribute(QStringLiteral("match-type"), QStringLiteral("starts-with"));
    match.addText(substring);
  }
  if (!propertiesToReport.isEmpty()) {
    auto& prop = root.addChild(net::kDAVNamespace, QStringLiteral("prop"));
    for (const auto& name : propertiesToReport) addChild(prop, name);
  }
  return document(std::move(root));
}

QByteArray WebDAVRequestClient::multiputBody(const basis::Value::Array& resources) {
  net::XMLElement root(kMultiputNamespaceURI, QStringLiteral("multiput"));
  for (const auto& resource : resources) {
    auto& item = root.addChild(kMultiputNamespaceURI, QStringLiteral("resource"));
    if (auto href = resource["multiput_href"].toString())
      item.addChild(net::kDAVNamespace, QStringLiteral("href")).addText(*href);
    const auto etag = resource["multiput_etag"].toString();
    if (!etag || *etag == u"ignore" || *etag == u"0" || *etag == u"conflict") {
      item.addChild(kMultiputNamespaceURI, QStringLiteral("if-none-match"))
          .addText(QStringLiteral("*"));
    } else {
      item.addChild(kMultiputNamespaceURI, QStringLiteral("if-match"))
          .addChild(net::kDAVNamespace, QStringLiteral("getetag"))
          .addText(*etag);
    }
    const auto* props = resource["multiput_props"].arrayIf();
    if (props && !props->isEmpty()) {
      auto& set = item.addChild(net::kDAVNamespace, QStringLiteral("set"));
      for (const auto& dict : *props)
        addPropertyDicts({dict}, set.addChild(net::kDAVNamespace, QStringLiteral("prop")));
    }
  }
  return document(std::move(root));
}

// ---- Operations

void WebDAVRequestClient::sendXML(std::optional<net::URLRequest> request, const QByteArray& body,
                                  FetchCompletion completion, ErrorCallback onError) {
  if (request) {
    request->setValue(kXMLContentType, kContentType);
    request->setHttpBody(body);
  }
  detailedLogging = true;
  sendRequest(request, {}, std::move(completion), std::move(onError));
}

void WebDAVRequestClient::head(const QString& url, FetchCompletion completion,
                               ErrorCallback onError) {
  sendRequest(requestForURL(url, QStringLiteral("HEAD"), std::nullopt), {}, std::move(completion),
              std::move(onError));
}

void WebDAVRequestClient::get(const QString& url, const std::optional<QString>& etag,
                              FetchCompletion completion, ErrorCallback onError) {
  sendRequest(requestForURL(url, std::nullopt, etag), {}, std::move(completion),
              std::move(onError));
}

void WebDAVRequestClient::getFile(const QString& url, const QString& destinationPath,
                                  double timeout, FetchCompletion completion,
                                  ErrorCallback onError) {
  fileDownloadURL_ = basis::Url::fromFilePath(destinationPath);
  useDownloadTask_ = true;
  userAborted_ = false;
  std::optional<net::URLRequest> request;
  if (auto direct = basis::Url::fromString(url); direct && direct->scheme() && direct->host())
    request = directRequestForURL(*direct, QStringLiteral("GET"), std::nullopt);
  else
    request = requestForURL(url, QStringLiteral("GET"), std::nullopt);
  if (request && timeout > 0) request->setTimeoutInterval(timeout);
  sendRequest(request, {}, std::move(completion), std::move(onError));
}

void WebDAVRequestClient::put(const QString& url, const std::optional<QString>& etag,
                              const QString& type, const QByteArray& data,
                              FetchCompletion completion, ErrorCallback onError) {
  auto request = requestForURL(url, QStringLiteral("PUT"), etag);
  if (request) {
    request->setValue(type, kContentType);
    request->setHttpBody(data);
  }
  detailedLogging = true;
  sendRequest(request, {}, std::move(completion), std::move(onError));
}

void WebDAVRequestClient::post(const QString& url, double timeout, const QString& contentType,
                               const QByteArray& data, const QStringList& headers,
                               TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                               ErrorCallback onError) {
  auto request = requestForURL(url, QStringLiteral("POST"), std::nullopt);
  if (request) {
    request->setValue(contentType, kContentType);
    for (qsizetype i = 0; i + 1 < headers.size(); i += 2)
      request->addValue(headers[i], headers[i + 1]);
    request->setHttpBody(data);
    if (timeout > 0) request->setTimeoutInterval(timeout);
  }
  sendRequest(request, std::move(onTaskDidAdd), std::move(completion), std::move(onError));
}

void WebDAVRequestClient::deleteResource(const QString& url, const std::optional<QString>& etag,
                                         FetchCompletion completion, ErrorCallback onError) {
  sendRequest(requestForURL(url, QStringLiteral("DELETE"), etag), {}, std::move(completion),
              std::move(onError));
}

void WebDAVRequestClient::options(const QString& url, FetchCompletion completion,
                                  ErrorCallback onError) {
  detailedLogging = true;
  sendRequest(requestForURL(url, QStringLiteral("OPTIONS"), std::nullopt), {},
              std::move(completion), std::move(onError));
}

void WebDAVRequestClient::mkcol(const QString& url, FetchCompletion completion,
                                ErrorCallback onError) {
  detailedLogging = true;
  sendRequest(requestForURL(url, QStringLiteral("MKCOL"), std::nullopt), {}, std::move(completion),
              std::move(onError));
}

namespace {

void setDestination(std::optional<net::URLRequest>& request, const QString& destination,
                    bool overwrite) {
  if (!request) return;
  request->setValue(stringByAddingPercentEscapes(destination).value_or(destination),
                    QStringLiteral("Destination"));
  if (!overwrite) request->setValue(QStringLiteral("F"), QStringLiteral("Overwrite"));
}

} // namespace

void WebDAVRequestClient::move(const QString& url, const QString& destination, bool overwrite,
                               FetchCompletion completion, ErrorCallback onError) {
  auto request = requestForURL(url, QStringLiteral("MOVE"), std::nullopt);
  setDestination(request, destination, overwrite);
  detailedLogging = true;
  sendRequest(request, {}, std::move(completion), std::move(onError));
}

void WebDAVRequestClient::copy(const QString& url, const QString& destination, bool overwrite,
                               FetchCompletion completion, ErrorCallback onError) {
  auto request = requestForURL(url, QStringLiteral("COPY"), std::nullopt);
  setDestination(request, destination, overwrite);
  detailedLogging = true;
  sendRequest(request, {}, std::move(completion), std::move(onError));
}

void WebDAVRequestClient::propfindXML(const QString& url, double timeout, long long depth,
                                      const QStringList& properties, FetchCompletion completion,
                                      ErrorCallback onError) {
  auto request = requestForURL(url, QStringLiteral("PROPFIND"), std::nullopt);
  if (request) {
    if (timeout > 0)
      request->setTimeoutInterval(timeout);
    else if (requestTimeout > 0)
      request->setTimeoutInterval(static_cast<double>(requestTimeout));
    if (depth >= 0) request->setValue(stringFromDepth(depth), QStringLiteral("Depth"));
    request->setValue(QStringLiteral("t"), QStringLiteral("Brief"));
    request->setValue(QStringLiteral("return=minimal"), QStringLiteral("Prefer"));
  }
  properties_ = properties;
  sendXML(std::move(request), propfindBody(properties), std::move(completion), std::move(onError));
}

void WebDAVRequestClient::proppatchXML(const QString& url, const basis::Value::Dictionary& values,
                                       FetchCompletion completion, ErrorCallback onError) {
  sendXML(requestForURL(url, QStringLiteral("PROPPATCH"), std::nullopt), proppatchBody(values),
          std::move(completion), std::move(onError));
}

void WebDAVRequestClient::mkcolXML(const QString& url, const QStringList& resourceTypes,
                                   const basis::Value::Dictionary& values,
                                   FetchCompletion completion, ErrorCallback onError) {
  sendXML(requestForURL(url, QStringLiteral("MKCOL"), std::nullopt),
          mkcolBody(resourceTypes, values), std::move(completion), std::move(onError));
}

void WebDAVRequestClient::reportXML(const QString& reportName, const QString& url, long long depth,
                                    double timeout, const basis::Value::Array& propertyDicts,
                                    const std::optional<QString>& paramName,
                                    const std::optional<QString>& paramValue,
                                    FetchCompletion completion, ErrorCallback onError) {
  auto request = requestForURL(url, QStringLiteral("REPORT"), std::nullopt);
  if (request) {
    if (depth >= 0) request->setValue(stringFromDepth(depth), QStringLiteral("Depth"));
    if (reportName == u"sync-collection") {
      request->setValue(QStringLiteral("t"), QStringLiteral("Brief"));
      request->setValue(QStringLiteral("return=minimal"), QStringLiteral("Prefer"));
    }
    if (timeout > 0) request->setTimeoutInterval(timeout);
  }
  sendXML(std::move(request), reportBody(reportName, propertyDicts, paramName, paramValue),
          std::move(completion), std::move(onError));
}

void WebDAVRequestClient::syncCollectionReport(const QString& url,
                                               const std::optional<QString>& token,
                                               const QStringList& properties,
                                               bool useSyncLevelInsteadOfDepth, bool useDepth1,
                                               long long limit, FetchCompletion completion,
                                               ErrorCallback onError) {
  const long long depth = (useDepth1 || !useSyncLevelInsteadOfDepth) ? 1 : 0;
  // A first, full sync may take the server long to list.
  const double timeout = (!token || token->isEmpty()) ? 600 : 120;
  properties_ = properties;
  reportXML(QStringLiteral("sync-collection"), url, depth, timeout,
            syncCollectionPropertyDicts(token, properties, useSyncLevelInsteadOfDepth, limit),
            std::nullopt, std::nullopt, std::move(completion), std::move(onError));
}

void WebDAVRequestClient::principalPropertySearchReport(
    const QString& url, const QString& substring, const QStringList& propertiesToSearch,
    const QStringList& propertiesToReport, FetchCompletion completion, ErrorCallback onError) {
  auto request = requestForURL(url, QStringLiteral("REPORT"), std::nullopt);
  if (request) request->setValue(QStringLiteral("0"), QStringLiteral("Depth"));
  sendXML(std::move(request),
          principalPropertySearchBody(substring, propertiesToSearch, propertiesToReport),
          std::move(completion), std::move(onError));
}

void WebDAVRequestClient::multiputXML(const QString& url, const basis::Value::Array& resources,
                                      FetchCompletion completion, ErrorCallback onError) {
  sendXML(requestForURL(url, QStringLiteral("POST"), std::nullopt), multiputBody(resources),
          std::move(completion), std::move(onError));
}

void WebDAVRequestClient::postXML(const QString& rootName, const QString& url,
                                  const basis::Value::Array& propertyDicts,
                                  FetchCompletion completion, ErrorCallback onError) {
  sendXML(requestForURL(url, QStringLiteral("POST"), std::nullopt),
          reportBody(rootName, propertyDicts, std::nullopt, std::nullopt), std::move(completion),
          std::move(onError));
}

} // namespace zentact
