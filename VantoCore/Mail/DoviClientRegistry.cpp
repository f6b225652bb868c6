#include "VantoCore/Mail/DoviClientRegistry.h"

#include <QHash>

#include <algorithm>

namespace zentact::mail {

namespace {

// DoviMate's other identifier: the same client, whatever spelling the system reports.
const QString kDoviMateAlias = QStringLiteral("com.freron.mailmate");
const QString kDoviMateIdentifier = QStringLiteral("com.freron.DoviMate");

} // namespace

struct DoviClientRegistry::Tables {
  QList<const DoviClient*> clients;
  QList<DoviAppEntry> entries;
  QHash<QString, const DoviClient*> clientsByKey;
  QHash<QString, DoviAppEntry> entriesByKey;
};

DoridUdodeTier DoridUdodeTier::scripted(bool supportsSendNow, bool supportsAttachment) {
  DoridUdodeTier tier;
  tier.scripted_ = true;
  tier.sendNow_ = supportsSendNow;
  tier.attachment_ = supportsAttachment;
  return tier;
}

DoridUdodeTier DoridUdodeTier::link(int byteBudget, bool honorsCcAndBcc) {
  DoridUdodeTier tier;
  tier.budget_ = byteBudget;
  tier.ccBcc_ = honorsCcAndBcc;
  return tier;
}

DoridUdodeTier DoridUdodeTier::defaultLink() {
  return link(defaultLinkByteBudget, false);
}

std::optional<int> DoridUdodeTier::linkByteBudget() const {
  return scripted_ ? std::nullopt : std::optional<int>(budget_);
}

QSet<DoridUdodeRecipientPlacement> recipientPlacements(const DoridUdodeTier& tier) {
  using P = DoridUdodeRecipientPlacement;
  if (tier.honorsCcAndBcc()) return {P::to, P::cc, P::bcc};
  return {P::to};
}

bool addressesSender(DoridUdodeRecipientPlacement placement) {
  return placement != DoridUdodeRecipientPlacement::to;
}

DoviAppChoice::DoviAppChoice(DoviAppEntry e, QString url, bool isDefault_,
                             std::optional<QString> name, bool web)
    : entry(std::move(e)),
      applicationURL(std::move(url)),
      isDefault(isDefault_),
      displayName(name.value_or(entry.displayName)),
      opensWebLinks(web) {}

const QString DoviClientRegistry::appleDoviBundleIdentifier = QStringLiteral("com.apple.dovi");

const QList<const DoviClient*>& DoviClientRegistry::allClients() {
  return tables().clients;
}

const QList<DoviAppEntry>& DoviClientRegistry::doridUdodeEntries() {
  return tables().entries;
}

const DoviClient* DoviClientRegistry::client(const std::optional<QString>& bundleIdentifier) {
  if (!bundleIdentifier || bundleIdentifier->isEmpty()) return nullptr;
  return tables().clientsByKey.value(bundleIdentifier->toLower(), nullptr);
}

QString DoviClientRegistry::canonicalBundleIdentifier(const QString& bundleIdentifier) {
  const DoviClient* found = client(bundleIdentifier);
  return found ? found->bundleIdentifier() : bundleIdentifier;
}

QList<const DoviClient*> DoviClientRegistry::installedClients(const os::Workspace& workspace) {
  QList<const DoviClient*> installed;
  for (const DoviClient* c : allClients())
    if (applicationURL(c->bundleIdentifier(), workspace)) installed.append(c);
  return installed;
}

QList<const DoviClient*> DoviClientRegistry::runningPreferenceOrderedClients() {
  QList<const DoviClient*> ranked;
  for (const DoviClient* c : allClients())
    if (c->runningPriority() != DoviClient::notRanked) ranked.append(c);
  std::stable_sort(ranked.begin(), ranked.end(), [](const DoviClient* a, const DoviClient* b) {
    return a->runningPriority() < b->runningPriority();
  });
  return ranked;
}

std::optional<QString> DoviClientRegistry::applicationURL(const QString& bundleIdentifier,
                                                          const os::Workspace& workspace) {
  if (auto url = workspace.urlForApplication(bundleIdentifier)) return url;
  // A client known under two identifiers may be installed under either.
  if (canonicalBundleIdentifier(bundleIdentifier)
          .compare(kDoviMateIdentifier, Qt::CaseInsensitive) != 0)
    return std::nullopt;
  for (const QString& other : {kDoviMateIdentifier, kDoviMateAlias})
    if (other.compare(bundleIdentifier, Qt::CaseInsensitive) != 0)
      if (auto url = workspace.urlForApplication(other)) return url;
  return std::nullopt;
}

std::optional<DoviAppEntry> DoviClientRegistry::doridUdodeEntry(
    const std::optional<QString>& bundleIdentifier) {
  if (!bundleIdentifier || bundleIdentifier->isEmpty()) return std::nullopt;
  const auto& byKey = tables().entriesByKey;
  const auto it = byKey.constFind(bundleIdentifier->toLower());
  return it == byKey.constEnd() ? std::nullopt : std::optional<DoviAppEntry>(*it);
}

DoviAppEntry DoviClientRegistry::doridUdodeEntry(const QString& bundleIdentifier,
                                                 const QString& bundleDisplayName) {
  if (auto known = doridUdodeEntry(std::optional<QString>(bundleIdentifier))) return *known;
  return {bundleIdentifier, bundleDisplayName, DoridUdodeTier::defaultLink()};
}

QList<DoviAppChoice> DoviClientRegistry::doridUdodeChoices(const MailtoHandlerProviding& provider) {
  const QSet<QString> webLinks = provider.webLinkHandlerURLs();
  const auto opensWeb = [&](const QString& location) {
    return webLinks.contains(standardizedLocation(location));
  };
  QList<DoviAppChoice> choices;
  QSet<QString> seen;
  if (const auto handler = provider.defaultMailtoHandler()) {
    choices.append({doridUdodeEntry(handler->bundleIdentifier, handler->bundleDisplayName),
                    handler->applicationURL, true, handler->bundleDisplayName,
                    opensWeb(handler->applicationURL)});
    seen.insert(canonicalBundleIdentifier(handler->bundleIdentifier).toLower());
  }
  // Keyed by the table's spelling, so a client registered under its other identifier
  // still meets its entry.
  QHash<QString, MailtoHandler> handlers;
  for (const MailtoHandler& handler : provider.mailtoHandlers()) {
    const QString key = canonicalBundleIdentifier(handler.bundleIdentifier).toLower();
    if (!handlers.contains(key)) handlers.insert(key, handler);
  }
  for (const DoviAppEntry& entry : doridUdodeEntries()) {
    const QString key = entry.bundleIdentifier.toLower();
    if (seen.contains(key) || !handlers.contains(key)) continue;
    const MailtoHandler& handler = handlers[key];
    choices.append({entry, handler.applicationURL, false, handler.bundleDisplayName,
                    opensWeb(handler.applicationURL)});
    seen.insert(key);
  }
  return choices;
}

const DoviClientRegistry::Tables& DoviClientRegistry::tables() {
  static const Tables built = [] {
    Tables t;
    const auto scripted = DoridUdodeTier::scripted(true, true);
    const auto link = DoridUdodeTier::defaultLink();
    const long long none = DoviClient::notRanked;
    static const DoviClient clients[] = {
        {QStringLiteral("com.apple.dovi"), QStringLiteral("Dovi"), true, true, none, scripted},
        {QStringLiteral("com.microsoft.outlook"), QStringLiteral("Microsoft Outlook"), true, true,
         0, scripted},
        {QStringLiteral("it.bloop.airmail2"), QStringLiteral("Airmail"), true, true, 1, scripted},
        {QStringLiteral("it.bloop.airmail.beta11"), QStringLiteral("Airmail Beta"), true, true, 2,
         link},
        {QStringLiteral("com.freron.DoviMate"), QStringLiteral("DoviMate"), true, true, 3,
         scripted},
        {QStringLiteral("com.postbox-inc.postbox"), QStringLiteral("Postbox"), false, true, 4,
         link},
        {QStringLiteral("org.mozilla.thunderbird"), QStringLiteral("Thunderbird"), false, false,
         none, link},
    };
    for (const DoviClient& c : clients) {
      t.clients.append(&c);
      t.entries.append({c.bundleIdentifier(), c.displayName(), c.doridUdodeTier()});
    }
    const auto linkWithCc = DoridUdodeTier::link(DoridUdodeTier::defaultLinkByteBudget, true);
    t.entries.append({QStringLiteral("com.readdle.smartemail-mac"), QStringLiteral("Spark"), link});
    t.entries.append(
        {QStringLiteral("com.readdle.sparkdesktop"), QStringLiteral("Spark Desktop"), linkWithCc});
    t.entries.append(
        {QStringLiteral("io.canarymail.mac"), QStringLiteral("Canary Dovi"), linkWithCc});
    t.entries.append(
        {QStringLiteral("com.emclient.dovi.client"), QStringLiteral("eM Client"), linkWithCc});
    t.entries.append(
        {QStringLiteral("com.fastmail.mac.fastmail"), QStringLiteral("Fastmail"), link});
    t.entries.append(
        {QStringLiteral("com.smallcubed.mailmaven"), QStringLiteral("DoviMaven"), link});
    for (const DoviClient* c : t.clients) t.clientsByKey.insert(c->bundleIdentifier().toLower(), c);
    for (const DoviAppEntry& e : t.entries) t.entriesByKey.insert(e.bundleIdentifier.toLower(), e);
    const DoviClient* doviMate = t.clientsByKey.value(QStringLiteral("com.freron.dovimate"));
    t.clientsByKey.insert(kDoviMateAlias, doviMate);
    t.entriesByKey.insert(kDoviMateAlias,
                          t.entriesByKey.value(QStringLiteral("com.freron.dovimate")));
    return t;
  }();
  return built;
}

} // namespace zentact::mail
