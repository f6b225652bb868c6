#pragma once
// Mail applications that cannot be scripted receive a message as a "mailto:" link. This
// file has the three pieces of that road:
// - MailtoHandlerProviding: which installed applications open "mailto:" links, which is
//   the default, and which also open "https:" links (WorkspaceMailtoHandlerProvider asks
//   the desktop's registry, os::Workspace);
// - MailtoLink: the link text for To, Cc, Bcc, subject and body, pure ASCII, with its
//   exact byte count (callers compare it with the client's link budget);
// - MailtoLinkOpening: opening a link in one chosen application.
//
// Encoding: every UTF-8 byte outside A-Z a-z 0-9 "-._~" (and the extra bytes a caller
// allows) becomes %XX with upper-case digits. To addresses go in the path and keep
// "!$'()*+:"; Cc and Bcc go in the query and keep "!$'()*:" ("+" would read as a space).
// Only the last "@" of an address stays literal. Subject line breaks become one space
// each, body line breaks CR LF.
//
// Thread-safety: the provider's queries and the link builder may run on any thread; the
// opener holds no mutable state and may be shared between tasks.

#include "os/Workspace.h"

#include "basis/tasks/Task.h"
#include "basis/url/Url.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zentact::mail {

struct MailtoHandler {
  // The application's location (its desktop entry).
  QString applicationURL;
  // Never empty for handlers made here.
  QString bundleIdentifier;
  QString bundleDisplayName;
  bool operator==(const MailtoHandler&) const = default;
};

class MailtoHandlerProviding {
public:
  virtual ~MailtoHandlerProviding() = default;
  virtual std::optional<MailtoHandler> defaultMailtoHandler() const = 0;
  // Every application able to open "mailto:", in the system's order.
  virtual QList<MailtoHandler> mailtoHandlers() const = 0;
  // Standardized locations of the applications that open "https:" links; none by default.
  virtual QSet<QString> webLinkHandlerURLs() const { return {}; }
};

// The standardized form of an application location (clean absolute path).
QString standardizedLocation(const QString& location);

// The handler of an application location: none when the entry cannot be read or has no
// identifier. The name is the first non-empty of the display name, the bundle name and
// the file manager's name, else the identifier.
std::optional<MailtoHandler> handlerForApplication(const os::Workspace& workspace,
                                                   const QString& location);

class WorkspaceMailtoHandlerProvider final : public MailtoHandlerProviding {
public:
  explicit WorkspaceMailtoHandlerProvider(
      std::shared_ptr<os::Workspace> workspace = os::sharedWorkspace());
  std::optional<MailtoHandler> defaultMailtoHandler() const override;
  QList<MailtoHandler> mailtoHandlers() const override;
  QSet<QString> webLinkHandlerURLs() const override;

private:
  std::shared_ptr<os::Workspace> workspace_;
};

// The extra bytes of To addresses (path) and of Cc/Bcc addresses (query).
const QByteArray& pathAddressExtras();
const QByteArray& queryAddressExtras();

QString percentEncoded(const QString& text, const QByteArray& allowing = {});
// Trimmed, empty ones dropped, each encoded (last "@" literal), joined with ",".
QString encodedAddressList(const QStringList& addresses, const QByteArray& allowing);
// CR, LF, CR LF, NEL, LS and PS each become `replacement`.
QString normalizingLineBreaks(const QString& text, const QString& replacement);

class MailtoLink {
public:
  MailtoLink(const QStringList& to, const QStringList& cc, const QStringList& bcc,
             const QString& subject, const QString& body, const QStringList& extraQueryItems = {});

  const basis::Url& url() const { return url_; }
  const QString& text() const { return text_; }
  // UTF-8 bytes of the text (it is ASCII, so also its length).
  qsizetype byteCount() const { return text_.size(); }
  bool operator==(const MailtoLink& other) const { return text_ == other.text_; }

private:
  QString text_;
  basis::Url url_;
};

class MailtoLinkOpening {
public:
  virtual ~MailtoLinkOpening() = default;
  // Throws basis::ErrorException with the workspace's error.
  virtual basis::Task<void> open(MailtoLink link, QString applicationURL, bool activates) = 0;
};

class WorkspaceMailtoLinkOpener final : public MailtoLinkOpening {
public:
  using OpenRequest = std::function<basis::Task<void>(QList<basis::Url> urls,
                                                      QString applicationURL, bool activates)>;
  // Bound to the workspace's open-with-application.
  explicit WorkspaceMailtoLinkOpener(
      std::shared_ptr<os::Workspace> workspace = os::sharedWorkspace());
  explicit WorkspaceMailtoLinkOpener(OpenRequest openRequest);
  basis::Task<void> open(MailtoLink link, QString applicationURL, bool activates) override;

private:
  OpenRequest openRequest_;
};

} // namespace zentact::mail
