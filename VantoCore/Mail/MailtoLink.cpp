#include "VantoCore/Mail/MailtoLink.h"

#include "VantoCore/Logging/Logging.h"

#include "basis/core/Error.h"
#include "basis/values/Value.h"

#include <QDir>

namespace zentact::mail {

namespace {

const basis::Url& probeURL(const char* text) {
  static const basis::Url mailto = *basis::Url::fromString(QStringLiteral("mailto:"));
  static const basis::Url https = *basis::Url::fromString(QStringLiteral("https:"));
  return QByteArrayView(text) == "mailto:" ? mailto : https;
}

bool isUnreserved(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

QString encodedAddress(const QString& address, const QByteArray& allowing) {
  const qsizetype at = address.lastIndexOf(u'@');
  if (at < 0) return percentEncoded(address, allowing);
  return percentEncoded(address.first(at), allowing) + u'@' +
         percentEncoded(address.mid(at + 1), allowing);
}

} // namespace

QString standardizedLocation(const QString& location) {
  return QDir::cleanPath(QDir(location).absolutePath());
}

std::optional<MailtoHandler> handlerForApplication(const os::Workspace& workspace,
                                                   const QString& location) {
  const auto info = workspace.applicationInfo(location);
  if (!info || info->bundleIdentifier.isEmpty()) return std::nullopt;
  QString name = info->bundleIdentifier;
  for (const QString& candidate : {info->displayName, info->bundleName, info->fileDisplayName})
    if (!candidate.isEmpty()) {
      name = candidate;
      break;
    }
  return MailtoHandler{location, info->bundleIdentifier, name};
}

WorkspaceMailtoHandlerProvider::WorkspaceMailtoHandlerProvider(
    std::shared_ptr<os::Workspace> workspace)
    : workspace_(std::move(workspace)) {}

std::optional<MailtoHandler> WorkspaceMailtoHandlerProvider::defaultMailtoHandler() const {
  const auto location = workspace_->urlForApplicationToOpen(probeURL("mailto:"));
  return location ? handlerForApplication(*workspace_, *location) : std::nullopt;
}

QList<MailtoHandler> WorkspaceMailtoHandlerProvider::mailtoHandlers() const {
  QList<MailtoHandler> handlers;
  for (const QString& location : workspace_->urlsForApplicationsToOpen(probeURL("mailto:")))
    if (auto handler = handlerForApplication(*workspace_, location))
      handlers.append(std::move(*handler));
  return handlers;
}

QSet<QString> WorkspaceMailtoHandlerProvider::webLinkHandlerURLs() const {
  QSet<QString> locations;
  for (const QString& location : workspace_->urlsForApplicationsToOpen(probeURL("https:")))
    locations.insert(standardizedLocation(location));
  return locations;
}

const QByteArray& pathAddressExtras() {
  static const QByteArray extras("!$'()*+:");
  return extras;
}

const QByteArray& queryAddressExtras() {
  static const QByteArray extras("!$'()*:");
  return extras;
}

QString percentEncoded(const QString& text, const QByteArray& allowing) {
  static const char digits[] = "0123456789ABCDEF";
  QString out;
  for (const char byte : text.toUtf8()) {
    if (isUnreserved(byte) || allowing.contains(byte)) {
      out += QLatin1Char(byte);
    } else {
      const auto value = static_cast<unsigned char>(byte);
      out += u'%';
      out += QLatin1Char(digits[value >> 4]);
      out += QLatin1Char(digits[value & 0xF]);
    }
  }
  return out;
}

QString encodedAddressList(const QStringList& addresses, const QByteArray& allowing) {
  QStringList encoded;
  for (const QString& address : addresses) {
    const QString trimmed = address.trimmed();
    if (!trimmed.isEmpty()) encoded.append(encodedAddress(trimmed, allowing));
  }
  return encoded.join(u',');
}

QString normalizingLineBreaks(const QString& text, const QString& replacement) {
  QString out;
  bool afterCarriageReturn = false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == 0x0D) {
      out += replacement;
      afterCarriageReturn = true;
      continue;
    }
    if (u == 0x0A && afterCarriageReturn) {
      afterCarriageReturn = false;
      continue;
    }
    afterCarriageReturn = false;
    if (u == 0x0A || u == 0x85 || u == 0x2028 || u == 0x2029)
      out += replacement;
    else
      out += c;
  }
  return out;
}

namespace {
QString linkText(const QStringList& to, const QStringList& cc, const QStringList& bcc,
                 const QString& subject, const QString& body, const QStringList& extraQueryItems) {
  QStringList items;
  if (const QString list = encodedAddressList(cc, queryAddressExtras()); !list.isEmpty())
    items.append(QStringLiteral("cc=") + list);
  if (const QString list = encodedAddressList(bcc, queryAddressExtras()); !list.isEmpty())
    items.append(QStringLiteral("bcc=") + list);
  if (!subject.isEmpty())
    items.append(QStringLiteral("subject=") +
                 percentEncoded(normalizingLineBreaks(subject, QStringLiteral(" "))));
  if (!body.isEmpty())
    items.append(QStringLiteral("body=") +
                 percentEncoded(normalizingLineBreaks(body, QStringLiteral("\r\n"))));
  items.append(extraQueryItems);
  QString text = QStringLiteral("mailto:") + encodedAddressList(to, pathAddressExtras());
  if (!items.isEmpty()) text += u'?' + items.join(u'&');
  return text;
}
} // namespace

// Only unreserved characters, escapes and separators: the text always forms a URL.
MailtoLink::MailtoLink(const QStringList& to, const QStringList& cc, const QStringList& bcc,
                       const QString& subject, const QString& body,
                       const QStringList& extraQueryItems)
    : text_(linkText(to, cc, bcc, subject, body, extraQueryItems)),
      url_(*basis::Url::fromString(text_)) {}

namespace {
// The platform's "application not found": the chosen application could not be started.
basis::Error applicationNotStarted(const QString& application) {
  basis::Value::Dictionary info;
  info.insert(QStringLiteral("NSFilePath"), basis::Value(application));
  return basis::Error(QStringLiteral("NSOSStatusErrorDomain"), -10814, basis::Value(info));
}

void logOpening(const QString& application, bool activates, qsizetype bytes) {
  logDetailed([&] {
    return QStringLiteral("Dorid Udode is opening an email link in the chosen app: path=") +
           application + QStringLiteral(" activatesApp=") +
           (activates ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(" bytes=") + QString::number(bytes);
  });
}

void logOpeningFailed(const QString& application, const basis::Error& error) {
  logError([&] {
    return QStringLiteral("Dorid Udode could not open an email link in the chosen app: path=") +
           application + QStringLiteral(" error=") + error.localizedDescription() +
           QStringLiteral(" details=") + error.userInfo().debugDescription();
  });
}
} // namespace

WorkspaceMailtoLinkOpener::WorkspaceMailtoLinkOpener(std::shared_ptr<os::Workspace> workspace)
    : openRequest_([workspace = std::move(workspace)](QList<basis::Url> urls, QString application,
                                                      bool activates) -> basis::Task<void> {
        if (!workspace->openURLs(urls, application, activates))
          throw basis::ErrorException(applicationNotStarted(application));
        co_return;
      }) {}

WorkspaceMailtoLinkOpener::WorkspaceMailtoLinkOpener(OpenRequest openRequest)
    : openRequest_(std::move(openRequest)) {}

namespace {
// The awaiting part of open(). GCC cannot copy some parameter types (MailtoLink,
// QStringLiteral's arrays) into a coroutine frame, so the frame holds only a list.
basis::Task<void> awaitOpening(WorkspaceMailtoLinkOpener::OpenRequest request,
                               QList<basis::Url> urls, QString application, bool activates) {
  try {
    basis::Task<void> opening = request(urls, application, activates);
    co_await opening;
  } catch (const basis::ErrorException& failure) {
    logOpeningFailed(application, failure.error());
    throw;
  }
}
} // namespace

basis::Task<void> WorkspaceMailtoLinkOpener::open(MailtoLink link, QString applicationURL,
                                                  bool activates) {
  logOpening(applicationURL, activates, link.byteCount());
  return awaitOpening(openRequest_, {link.url()}, applicationURL, activates);
}

} // namespace zentact::mail
