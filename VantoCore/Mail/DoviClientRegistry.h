#pragma once
// The fixed knowledge about mail applications: the table of known clients, each one's
// Group Dovi tier (driven by a handler script, or handed a "mailto:" link with a byte
// budget and Cc/Bcc honoured or not), where a group's addresses go, and the mail
// applications Group Dovi offers, built from the installed "mailto:" handlers.
//
// Clients are identified by bundle identifier, compared ignoring case; answers give the
// table's spelling. DoviMate is known under both of its identifiers,
// "com.freron.DoviMate" and "com.freron.mailmate".
//
// Thread-safety: the tables are built once, on first use, and never change; every
// member may be called from any thread.

#include "VantoCore/Mail/MailtoLink.h"

#include <QList>
#include <QSet>
#include <QString>

#include <limits>
#include <memory>
#include <optional>
#include <tuple>

namespace zentact::mail {

class DoridUdodeTier {
public:
  static DoridUdodeTier scripted(bool supportsSendNow, bool supportsAttachment);
  static DoridUdodeTier link(int byteBudget, bool honorsCcAndBcc);
  static constexpr int defaultLinkByteBudget = 2000;
  // link(2000, false): the tier of every client outside the table.
  static DoridUdodeTier defaultLink();

  bool isScripted() const { return scripted_; }
  bool supportsSendNow() const { return scripted_ && sendNow_; }
  bool supportsAttachment() const { return scripted_ && attachment_; }
  // The link budget in bytes; none for a scripted client.
  std::optional<int> linkByteBudget() const;
  bool honorsCcAndBcc() const { return scripted_ || ccBcc_; }
  bool operator==(const DoridUdodeTier&) const = default;

private:
  bool scripted_ = false;
  bool sendNow_ = false;
  bool attachment_ = false;
  int budget_ = 0;
  bool ccBcc_ = false;
};

enum class DoridUdodeRecipientPlacement { to, cc, bcc };
inline size_t qHash(DoridUdodeRecipientPlacement placement, size_t seed = 0) {
  return ::qHash(static_cast<int>(placement), seed);
}

// {to, cc, bcc} for scripted clients and links that honour Cc/Bcc, else {to}.
QSet<DoridUdodeRecipientPlacement> recipientPlacements(const DoridUdodeTier& tier);
// True for cc and bcc: the sender's own address then fills the To line.
bool addressesSender(DoridUdodeRecipientPlacement placement);

// The (to, cc, bcc) lines of one shared message for the placement.
template <typename T>
std::tuple<QList<T>, QList<T>, QList<T>> addressLines(DoridUdodeRecipientPlacement placement,
                                                      const QList<T>& everyone,
                                                      const std::optional<T>& sender) {
  const QList<T> senderLine = sender ? QList<T>{*sender} : QList<T>{};
  switch (placement) {
    case DoridUdodeRecipientPlacement::to:
      return {everyone, {}, {}};
    case DoridUdodeRecipientPlacement::cc:
      return {senderLine, everyone, {}};
    case DoridUdodeRecipientPlacement::bcc:
      return {senderLine, {}, everyone};
  }
  return {};
}

struct DoviAppEntry {
  QString bundleIdentifier;
  QString displayName;
  DoridUdodeTier doridUdodeTier;
  bool operator==(const DoviAppEntry&) const = default;
};

// One of the seven clients of the table; made only by the registry.
class DoviClient {
public:
  static constexpr long long notRanked = std::numeric_limits<long long>::max();

  const QString& bundleIdentifier() const { return bundleIdentifier_; }
  const QString& displayName() const { return displayName_; }
  bool supportsMultipleRecipients() const { return true; }
  bool supportsAttachments() const { return true; }
  bool supportsSendNow() const { return sendNow_; }
  // Whether the client keeps a handed-over body exactly as given.
  bool preservesExactBody() const { return exactBody_; }
  // Rank among running clients, lower first; notRanked for unranked clients.
  long long runningPriority() const { return priority_; }
  const DoridUdodeTier& doridUdodeTier() const { return tier_; }

private:
  friend class DoviClientRegistry;
  DoviClient(QString id, QString name, bool sendNow, bool exactBody, long long priority,
             DoridUdodeTier tier)
      : bundleIdentifier_(std::move(id)),
        displayName_(std::move(name)),
        sendNow_(sendNow),
        exactBody_(exactBody),
        priority_(priority),
        tier_(tier) {}
  QString bundleIdentifier_;
  QString displayName_;
  bool sendNow_;
  bool exactBody_;
  long long priority_;
  DoridUdodeTier tier_;
};

struct DoviAppChoice {
  DoviAppChoice(DoviAppEntry entry, QString applicationURL, bool isDefault,
                std::optional<QString> displayName, bool opensWebLinks);
  DoviAppEntry entry;
  QString applicationURL;
  bool isDefault = false;
  // The installed application's own name (the entry's when none was given).
  QString displayName;
  // The same application is registered to open "https:" links too.
  bool opensWebLinks = false;
  bool operator==(const DoviAppChoice&) const = default;
};

class DoviClientRegistry {
public:
  static const QString appleDoviBundleIdentifier;
  static const QList<const DoviClient*>& allClients();
  static const QList<DoviAppEntry>& doridUdodeEntries();
  // Case ignored; none for an empty or unknown identifier (rows 8-13 are entries only).
  static const DoviClient* client(const std::optional<QString>& bundleIdentifier);
  // The table's spelling of a client, else the argument unchanged.
  static QString canonicalBundleIdentifier(const QString& bundleIdentifier);
  // Clients for which the workspace finds an installed application, in table order.
  static QList<const DoviClient*> installedClients(
      const os::Workspace& workspace = *os::sharedWorkspace());
  // Ranked clients by running priority: Outlook, Airmail, Airmail Beta, DoviMate, Postbox.
  static QList<const DoviClient*> runningPreferenceOrderedClients();
  static std::optional<QString> applicationURL(
      const QString& bundleIdentifier, const os::Workspace& workspace = *os::sharedWorkspace());
  static std::optional<DoviAppEntry> doridUdodeEntry(
      const std::optional<QString>& bundleIdentifier);
  // The table's entry when known; else the given identifier and name with the default link tier.
  static DoviAppEntry doridUdodeEntry(const QString& bundleIdentifier,
                                      const QString& bundleDisplayName);
  // The default handler first, then known clients in table order, each at most once.
  static QList<DoviAppChoice> doridUdodeChoices(const MailtoHandlerProviding& provider);

private:
  struct Tables;
  static const Tables& tables();
};

} // namespace zentact::mail
