#include "VantoCore/Utilities/RequestLog.h"

#include "VantoCore/Logging/Logging.h"

#include <QStringDecoder>

namespace zentact {

namespace {

constexpr std::uint32_t kBodyLevelBits = 0x0F;

bool isSecretHeader(const QString& name) {
  static const char16_t* const secret[] = {u"Authorization", u"Proxy-Authorization", u"Cookie",
                                           u"Set-Cookie"};
  for (auto s : secret)
    if (name.compare(QStringView(s), Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString headerLines(const net::HTTPHeaders& headers) {
  QString text;
  for (const auto& [name, value] : headers.fields())
    text += name + u": "_qs + (isSecretHeader(name) ? u"<>"_qs : value) + u'\n';
  return text;
}

bool isFormContent(const net::HTTPHeaders& headers) {
  const auto type = headers.value(u"Content-Type"_qs);
  return type &&
         type->trimmed().startsWith(u"application/x-www-form-urlencoded", Qt::CaseInsensitive);
}

// Token endpoints answer with these fields (OAuth 2.0, RFC 6749 section 5.1).
bool holdsTokens(const QByteArray& body) {
  for (const char* field : {"access_token", "refresh_token", "id_token"})
    if (body.contains(field)) return true;
  return false;
}

QString maskedBody(const QByteArray& body) {
  return u"<> ("_qs + QString::number(body.size()) + u" bytes)"_qs;
}

QString requestBodyText(const net::URLRequest& request) {
  const QByteArray body = request.httpBody().value_or(QByteArray());
  if (isFormContent(request.headers()) || holdsTokens(body)) return maskedBody(body);
  return bodyStringFromData(body);
}

} // namespace

QString bodyStringFromData(const QByteArray& data) {
  const bool cut = data.size() > kRequestLogBodyLimit;
  const QByteArrayView head =
      cut ? QByteArrayView(data).first(kRequestLogBodyLimit) : QByteArrayView(data);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(head);
  if (decoder.hasError()) text.clear();
  if (cut) text += u"...truncated...";
  return text;
}

QString requestLogText(const net::URLRequest& request, std::uint32_t level) {
  QString text = request.httpMethod() + u' ' + request.url().absoluteString() + u'\n';
  text += headerLines(request.headers());
  if (level & kBodyLevelBits) text += requestBodyText(request) + u'\n';
  return text;
}

void logWithBodyAtLevel(const net::URLRequest& request, std::uint32_t level) {
  logDetailed([&] { return u"send request =>\n"_qs + requestLogText(request, level); });
}

void logBodyIfNotAlreadyLoggedAtLevel(const net::URLRequest& request, std::uint32_t level,
                                      bool wasSuccess) {
  if (level & kBodyLevelBits) return;
  logDetailed([&] {
    return (wasSuccess ? u"request body:\n"_qs : u"request body for failed response:\n"_qs) +
           requestBodyText(request) + u'\n';
  });
}

QString responseLogText(const net::HTTPURLResponse& response, const QByteArray& body,
                        std::uint32_t level) {
  const bool success = response.statusCode() >= 200 && response.statusCode() <= 299;
  QString text = u"HTTP "_qs + QString::number(response.statusCode()) + u'\n';
  text += u"URL: "_qs + response.url().absoluteString() + u'\n';
  text += response.headers().isEmpty() ? u"NO HEADERS\n"_qs : headerLines(response.headers());
  if (!success || (level & kBodyLevelBits))
    text += (holdsTokens(body) || isFormContent(response.headers()) ? maskedBody(body)
                                                                    : bodyStringFromData(body)) +
            u'\n';
  return text;
}

bool logResponse(const net::HTTPURLResponse& response, const QByteArray& body,
                 std::uint32_t level) {
  const bool success = response.statusCode() >= 200 && response.statusCode() <= 299;
  if (success)
    logDetailed(
        [&] { return u"received response =>\n"_qs + responseLogText(response, body, level); });
  else
    logInfo([&] {
      return u"received "_qs + QString::number(response.statusCode()) + u" response =>\n"_qs +
             responseLogText(response, body, level);
    });
  return success;
}

} // namespace zentact
