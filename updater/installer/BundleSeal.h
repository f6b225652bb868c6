#pragma once
// The seal of an application bundle: `Contents/_CodeSignature/CodeResources` is a property
// list naming every file's SHA-256 and every symbolic link's target (paths relative to the
// bundle folder, the two seal files themselves left out), with the bundle identifier and
// the signing team; `Contents/_CodeSignature/CodeSignature` holds the 32-byte Ed25519
// public key followed by the 64-byte signature over the exact CodeResources bytes.
// Nested bundles (.app, .xpc, .appex, .bundle, .framework folders) carry seals of their
// own, which the enclosing seal covers as plain files and which are checked too.
//
// A bundle verifies only when its key is one of the trusted keys, the signature holds, and
// the files on disk are exactly the sealed ones: none changed, missing or added, every link
// target as sealed and inside the bundle, nothing but folders, files and links.
// Pure functions over the file system; any thread.

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace zentact {

inline constexpr const char* kSealFolder = "Contents/_CodeSignature";
inline constexpr const char* kSealManifest = "Contents/_CodeSignature/CodeResources";
inline constexpr const char* kSealSignature = "Contents/_CodeSignature/CodeSignature";

// Why a seal does not verify or cannot be made; what() is the reason in words.
class BundleSealError : public std::exception {
public:
  explicit BundleSealError(QString reason) : reason_(std::move(reason)), utf8_(reason_.toUtf8()) {}
  const QString& reason() const { return reason_; }
  const char* what() const noexcept override { return utf8_.constData(); }

private:
  QString reason_;
  QByteArray utf8_;
};

// The public key (32 bytes) of an Ed25519 seed (32 bytes).
QByteArray bundleSealPublicKey(const QByteArray& seed);

// Seals nested bundles first, then the bundle. Throws BundleSealError.
void signBundle(const QString& bundlePath, const QByteArray& seed,
                const std::optional<QString>& teamIdentifier);

// Throws BundleSealError unless the bundle (and each nested bundle) verifies under one of
// the trusted keys.
void verifyBundleSeal(const QString& bundlePath, const std::vector<QByteArray>& trustedKeys);

// The team of a verified seal's manifest: none when it names none. Throws BundleSealError
// when the manifest cannot be read.
std::optional<QString> bundleSealTeamIdentifier(const QString& bundlePath);

// The keys the build trusts (the ZENTACT_UPDATE_TRUSTED_KEYS setting).
std::vector<QByteArray> builtInTrustedUpdateKeys();

} // namespace zentact
