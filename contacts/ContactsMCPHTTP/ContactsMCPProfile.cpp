#include "ContactsMCPHTTP/ContactsMCPProfile.h"

#include "ContactsMCPHTTP/ContactsMCPService.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/core/Error.h"

#include <openssl/err.h>
#include <openssl/rand.h>
#include <nlohmann/json.hpp>

namespace zentact {

namespace {

[[noreturn]] void throwStatus(secrets::Status status) {
  throw basis::ErrorException(
      basis::Error(QStringLiteral("NSOSStatusErrorDomain"), static_cast<long long>(status)));
}

[[noreturn]] void throwCorrupt(const QString& description = {}) {
  constexpr long long kCoderReadCorrupt = 4864;
  if (description.isEmpty()) {
    throw basis::ErrorException(
        basis::Error(QStringLiteral("NSCocoaErrorDomain"), kCoderReadCorrupt));
  }
  throw basis::ErrorException(basis::Error::withDescription(QStringLiteral("NSCocoaErrorDomain"),
                                                            kCoderReadCorrupt, description));
}

ContactsMCPProfile decode(const QByteArray& data) {
  const auto json = nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
  if (!json.is_object()) throwCorrupt(QStringLiteral("The profile is not a JSON object."));
  const auto port = json.find("port");
  const auto key = json.find("key");
  if (port == json.end() || key == json.end()) {
    throwCorrupt(QStringLiteral("The profile lacks \"port\" or \"key\"."));
  }
  if (!port->is_number_integer() || !key->is_string()) {
    throwCorrupt(QStringLiteral("The profile's \"port\" or \"key\" has the wrong type."));
  }
  const bool negative = port->is_number_unsigned() ? false : port->get<long long>() < 0;
  if (negative || port->get<unsigned long long>() > 65535) {
    throwCorrupt(QStringLiteral("The profile's port does not fit in 16 bits."));
  }
  ContactsMCPProfile profile;
  profile.port = static_cast<quint16>(port->get<unsigned long long>());
  profile.key = QString::fromStdString(key->get<std::string>());
  if (const auto proxy = json.find("proxy"); proxy != json.end() && !proxy->is_null()) {
    if (!proxy->is_string()) throwCorrupt(QStringLiteral("The profile's proxy is not text."));
    profile.proxy = QUrl(QString::fromStdString(proxy->get<std::string>()));
  }
  return profile;
}

} // namespace

ContactsMCPKeychain::ContactsMCPKeychain(QString service)
    : ContactsMCPKeychain(std::move(service), secrets::installedKeychains().group) {}

ContactsMCPKeychain::ContactsMCPKeychain(QString service,
                                         std::shared_ptr<secrets::Keychain> keychain)
    : service_(std::move(service)), keychain_(std::move(keychain)) {}

QByteArray ContactsMCPKeychain::encode(const ContactsMCPProfile& profile) {
  nlohmann::ordered_json json;
  json["port"] = profile.port;
  json["key"] = profile.key.toStdString();
  if (profile.proxy) json["proxy"] = profile.proxy->toString(QUrl::FullyEncoded).toStdString();
  return QByteArray::fromStdString(json.dump());
}

std::optional<ContactsMCPProfile> ContactsMCPKeychain::load() const {
  const secrets::ReadResult read = keychain_->read(service_, kGroupContainerIdentifier);
  if (read.status == secrets::Status::itemNotFound) return std::nullopt;
  if (read.status != secrets::Status::success) throwStatus(read.status);
  if (!read.value) throwCorrupt();
  ContactsMCPProfile profile = decode(*read.value);
  if (profile.port == 0 || profile.key.toUtf8().size() != 64) throwCorrupt();
  if (profile.proxy) {
    profile.proxy =
        ContactsMCPService::validatedPublicEndpoint(profile.proxy->toString(QUrl::FullyEncoded));
    if (!profile.proxy) throwContactsMCPError(ContactsMCPError::invalidProxy);
  }
  return profile;
}

void ContactsMCPKeychain::save(const std::optional<ContactsMCPProfile>& profile) {
  if (!profile) {
    const secrets::Status status = keychain_->remove(service_, kGroupContainerIdentifier);
    if (status != secrets::Status::success && status != secrets::Status::itemNotFound) {
      throwStatus(status);
    }
    return;
  }
  const secrets::Status status =
      keychain_->write(service_, kGroupContainerIdentifier, encode(*profile));
  if (status != secrets::Status::success) throwStatus(status);
}

QString generateContactsMCPAccessKey() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    throw basis::ErrorException(basis::Error(QStringLiteral("NSOSStatusErrorDomain"),
                                             static_cast<long long>(ERR_get_error())));
  }
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

} // namespace zentact
