#include "updater/installer/BundleSeal.h"

#include "basis/values/PropertyList.h"

#include <QFile>
#include <QStringList>

#include <openssl/evp.h>
#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace zentact {
namespace {

struct Contents {
  std::map<QString, QByteArray> files; // relative path -> SHA-256
  std::map<QString, QString> links;    // relative path -> target
  std::vector<fs::path> nestedBundles;
};

bool isNestedBundleFolder(const fs::path& path) {
  const QString ext = QString::fromStdString(path.extension().string()).toLower();
  return ext == u".app" || ext == u".xpc" || ext == u".appex" || ext == u".bundle" ||
         ext == u".framework";
}

QByteArray sha256OfFile(const fs::path& path) {
  // O_NOFOLLOW: the walk saw a regular file here; a link swapped in since is not read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    throw BundleSealError(
        QStringLiteral("cannot read %1").arg(QString::fromStdString(path.string())));
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  std::vector<unsigned char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      throw BundleSealError(
          QStringLiteral("cannot read %1").arg(QString::fromStdString(path.string())));
    }
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  QByteArray digest(32, '\0');
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(digest.data()), &length);
  return digest;
}

// Whether a link at `relative` pointing to `target` stays inside the bundle folder.
bool linkStaysInside(const fs::path& relative, const QString& target) {
  const fs::path t = target.toStdString();
  if (target.isEmpty() || t.is_absolute()) return false;
  const fs::path resolved = (relative.parent_path() / t).lexically_normal();
  return !resolved.empty() && *resolved.begin() != ".." && resolved != ".";
}

// Everything under the bundle folder except its own seal; nested bundles are listed as
// plain files and also named for their own check.
Contents readContents(const fs::path& root) {
  Contents contents;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
  if (ec) throw BundleSealError(QStringLiteral("bundle folder cannot be read"));
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) throw BundleSealError(QStringLiteral("bundle folder cannot be read"));
    const fs::path& path = it->path();
    const fs::path relative = path.lexically_relative(root);
    const QString name = QString::fromStdString(relative.generic_string());
    const fs::file_status status = it->symlink_status(ec);
    if (ec) throw BundleSealError(QStringLiteral("cannot inspect %1").arg(name));
    if (fs::is_symlink(status)) {
      const QString target = QString::fromStdString(fs::read_symlink(path, ec).string());
      if (ec) throw BundleSealError(QStringLiteral("cannot read link %1").arg(name));
      if (!linkStaysInside(relative, target))
        throw BundleSealError(QStringLiteral("link leaves the bundle: %1").arg(name));
      contents.links[name] = target;
    } else if (fs::is_directory(status)) {
      if (isNestedBundleFolder(path)) contents.nestedBundles.push_back(path);
    } else if (fs::is_regular_file(status)) {
      if (name == QLatin1String(kSealManifest) || name == QLatin1String(kSealSignature)) continue;
      contents.files[name] = sha256OfFile(path);
    } else {
      throw BundleSealError(QStringLiteral("unsupported file type: %1").arg(name));
    }
  }
  return contents;
}

QByteArray readWholeFile(const fs::path& path, const char* what) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly))
    throw BundleSealError(
        QStringLiteral("code object is not signed at all (no %1)").arg(QLatin1String(what)));
  return file.readAll();
}

void writeWholeFile(const fs::path& path, const QByteArray& bytes) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    throw BundleSealError(QStringLiteral("cannot write %1").arg(file.fileName()));
}

QString bundleIdentifierOf(const fs::path& root) {
  QFile file(QString::fromStdString((root / "Contents/Info.plist").string()));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  try {
    const basis::Value info = basis::readPropertyList(file.readAll());
    return info["CFBundleIdentifier"].toString().value_or(QString());
  } catch (const std::exception&) {
    return QString();
  }
}

void initSodium() {
  if (sodium_init() < 0) throw BundleSealError(QStringLiteral("signature library unavailable"));
}

void signOne(const fs::path& root, const QByteArray& seed, const std::optional<QString>& team) {
  const Contents contents = readContents(root);
  for (const fs::path& nested : contents.nestedBundles) signOne(nested, seed, team);
  // The nested seals just changed: read again so the enclosing seal covers them.
  const Contents sealed = contents.nestedBundles.empty() ? contents : readContents(root);
  basis::Value::Dictionary files;
  for (const auto& [name, digest] : sealed.files) files.insert(name, digest);
  basis::Value::Dictionary links;
  for (const auto& [name, target] : sealed.links) links.insert(name, target);
  basis::Value::Dictionary manifest;
  manifest.insert(QStringLiteral("identifier"), bundleIdentifierOf(root));
  if (team) manifest.insert(QStringLiteral("team"), *team);
  manifest.insert(QStringLiteral("files"), files);
  manifest.insert(QStringLiteral("links"), links);
  const QByteArray manifestBytes =
      basis::writePropertyList(basis::Value(manifest), basis::PropertyListFormat::Xml);

  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(publicKey, secretKey,
                           reinterpret_cast<const unsigned char*>(seed.constData()));
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr,
                       reinterpret_cast<const unsigned char*>(manifestBytes.constData()),
                       static_cast<unsigned long long>(manifestBytes.size()), secretKey);
  sodium_memzero(secretKey, sizeof secretKey);

  std::error_code ec;
  fs::create_directories(root / kSealFolder, ec);
  if (ec) throw BundleSealError(QStringLiteral("cannot create the seal folder"));
  writeWholeFile(root / kSealManifest, manifestBytes);
  QByteArray signatureFile(reinterpret_cast<const char*>(publicKey), sizeof publicKey);
  signatureFile.append(reinterpret_cast<const char*>(signature), sizeof signature);
  writeWholeFile(root / kSealSignature, signatureFile);
}

basis::Value readManifest(const fs::path& root) {
  const QByteArray bytes = readWholeFile(root / kSealManifest, "CodeResources");
  try {
    basis::Value manifest = basis::readPropertyList(bytes);
    if (!manifest.isDictionary())
      throw BundleSealError(QStringLiteral("sealed resources are malformed"));
    return manifest;
  } catch (const basis::PropertyListException&) {
    throw BundleSealError(QStringLiteral("sealed resources are malformed"));
  }
}

void verifyOne(const fs::path& root, const std::vector<QByteArray>& trustedKeys) {
  const QByteArray manifestBytes = readWholeFile(root / kSealManifest, "CodeResources");
  const QByteArray signatureFile = readWholeFile(root / kSealSignature, "CodeSignature");
  if (signatureFile.size() != crypto_sign_PUBLICKEYBYTES + crypto_sign_BYTES)
    throw BundleSealError(QStringLiteral("code signature is malformed"));
  const QByteArray key = signatureFile.left(crypto_sign_PUBLICKEYBYTES);
  if (std::find(trustedKeys.begin(), trustedKeys.end(), key) == trustedKeys.end())
    throw BundleSealError(QStringLiteral("signing key is not trusted"));
  if (crypto_sign_verify_detached(
          reinterpret_cast<const unsigned char*>(signatureFile.constData()) +
              crypto_sign_PUBLICKEYBYTES,
          reinterpret_cast<const unsigned char*>(manifestBytes.constData()),
          static_cast<unsigned long long>(manifestBytes.size()),
          reinterpret_cast<const unsigned char*>(key.constData())) != 0)
    throw BundleSealError(QStringLiteral("signature does not verify"));

  const basis::Value manifest = readManifest(root);
  const auto* sealedFiles = manifest["files"].dictionaryIf();
  const auto* sealedLinks = manifest["links"].dictionaryIf();
  if (!sealedFiles || !sealedLinks)
    throw BundleSealError(QStringLiteral("sealed resources are malformed"));

  const Contents contents = readContents(root);
  for (auto it = sealedFiles->begin(); it != sealedFiles->end(); ++it) {
    const auto found = contents.files.find(it.key());
    if (found == contents.files.end())
      throw BundleSealError(QStringLiteral("file missing: %1").arg(it.key()));
    if (it.value().toData() != found->second)
      throw BundleSealError(QStringLiteral("file modified: %1").arg(it.key()));
  }
  for (const auto& [name, digest] : contents.files)
    if (!sealedFiles->contains(name))
      throw BundleSealError(QStringLiteral("file added: %1").arg(name));
  for (auto it = sealedLinks->begin(); it != sealedLinks->end(); ++it) {
    const auto found = contents.links.find(it.key());
    if (found == contents.links.end())
      throw BundleSealError(QStringLiteral("link missing: %1").arg(it.key()));
    if (it.value().toString() != found->second)
      throw BundleSealError(QStringLiteral("link modified: %1").arg(it.key()));
  }
  for (const auto& [name, target] : contents.links)
    if (!sealedLinks->contains(name))
      throw BundleSealError(QStringLiteral("link added: %1").arg(name));
  for (const fs::path& nested : contents.nestedBundles) verifyOne(nested, trustedKeys);
}

} // namespace

QByteArray bundleSealPublicKey(const QByteArray& seed) {
  initSodium();
  if (seed.size() != crypto_sign_SEEDBYTES)
    throw BundleSealError(QStringLiteral("a seed has 32 bytes"));
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(publicKey, secretKey,
                           reinterpret_cast<const unsigned char*>(seed.constData()));
  sodium_memzero(secretKey, sizeof secretKey);
  return QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey);
}

void signBundle(const QString& bundlePath, const QByteArray& seed,
                const std::optional<QString>& teamIdentifier) {
  initSodium();
  if (seed.size() != crypto_sign_SEEDBYTES)
    throw BundleSealError(QStringLiteral("a seed has 32 bytes"));
  signOne(fs::path(bundlePath.toStdString()), seed, teamIdentifier);
}

void verifyBundleSeal(const QString& bundlePath, const std::vector<QByteArray>& trustedKeys) {
  initSodium();
  verifyOne(fs::path(bundlePath.toStdString()), trustedKeys);
}

std::optional<QString> bundleSealTeamIdentifier(const QString& bundlePath) {
  const basis::Value manifest = readManifest(fs::path(bundlePath.toStdString()));
  const QString* team = manifest["team"].stringIf();
  if (!team || team->isEmpty()) return std::nullopt;
  return *team;
}

std::vector<QByteArray> builtInTrustedUpdateKeys() {
  std::vector<QByteArray> keys;
#ifdef ZENTACT_UPDATE_TRUSTED_KEYS
  for (const QString& hex :
       QString::fromLatin1(ZENTACT_UPDATE_TRUSTED_KEYS).split(u',', Qt::SkipEmptyParts)) {
    const QByteArray key = QByteArray::fromHex(hex.trimmed().toLatin1());
    if (key.size() == crypto_sign_PUBLICKEYBYTES) keys.push_back(key);
  }
#endif
  return keys;
}

} // namespace zentact
