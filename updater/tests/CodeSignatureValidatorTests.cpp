#include "BundleFixture.h"

#include "updater/installer/BundleSeal.h"
#include "updater/installer/CodeSignatureValidator.h"

#include "basis/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;
using C = VantoUpdateInstallerError::Case;

namespace {

struct Outcome {
  std::optional<C> error;
  QStringList lines;
};

Outcome validate(const QString& bundle, const VantoAppBundleUpdateHostIdentity& host = testHost(),
                 SystemVersion system = {13, 5, 0}) {
  Outcome outcome;
  VantoAppBundleCodeSignatureValidator validator(
      [&](const QString& line) { outcome.lines << line; }, std::vector<QByteArray>{testPublicKey()},
      system);
  try {
    validator.validateAppBundle(bundle, host);
  } catch (const VantoUpdateInstallerException& e) {
    outcome.error = e.error().errorCase;
  }
  return outcome;
}

TEST(CodeSignatureValidator, AcceptsASealedNewerBundle) {
  const QString dir = basis::testing::makeTempDir();
  const Outcome outcome = validate(makeBundle(dir));
  EXPECT_FALSE(outcome.error);
  EXPECT_TRUE(outcome.lines.isEmpty());
}

TEST(CodeSignatureValidator, RejectsInOrderWithOneDiagnosticLine) {
  struct Row {
    std::function<void(BundleSpec&, VantoAppBundleUpdateHostIdentity&)> change;
    std::optional<C> expected;
    QString lineStart;
    const char* proves;
  };
  const std::vector<Row> rows = {
      {[](BundleSpec& s, auto&) { s.identifier = u"com.example.Zentact"_qs; },
       C::bundleIdentifierMismatch,
       u"bundle identifier mismatch expectedBundleID=com.example.zentact actualBundleID=com.example.Zentact stagedApp="_qs,
       "identifier is compared case-sensitively"},
      {[](BundleSpec&, auto& h) { h.bundleIdentifier = u"a\nb"_qs; }, C::bundleIdentifierMismatch,
       u"bundle identifier mismatch expectedBundleID=a\\nb "_qs, "line feed is written as \\n"},
      {[](BundleSpec& s, auto&) { s.build = u"12a"_qs; }, C::nonNewerBundleVersion,
       u"candidate build is older than host candidateVersion=2.0 candidateBuild=12a hostVersion=1.0 hostBuild=100"_qs,
       "unreadable build is 0"},
      {[](BundleSpec& s, auto&) { s.build = u" 200"_qs; }, C::nonNewerBundleVersion,
       u"candidate build is older"_qs, "leading blank makes the build unreadable"},
      {[](BundleSpec& s, auto&) { s.build = u"0123"_qs; }, std::nullopt, {}, "0123 reads as 123"},
      {[](BundleSpec& s, auto&) {
         s.build = u"100"_qs;
         s.version = u"1.0"_qs;
       },
       C::nonNewerBundleVersion,
       u"candidate version is not newer candidateVersion=1.0 candidateBuild=100 hostVersion=1.0 hostBuild=100 allowsSameBuildReplacement=false"_qs,
       "same build, same version"},
      {[](BundleSpec& s, auto&) {
         s.build = u"100"_qs;
         s.version = u"1.1"_qs;
       },
       std::nullopt,
       {},
       "same build, newer version"},
      {[](BundleSpec& s, auto& h) {
         s.build = u"100"_qs;
         s.version = u"0.9"_qs;
         h.allowsSameBuildReplacement = true;
       },
       std::nullopt,
       {},
       "same build allowed whatever the version"},
      {[](BundleSpec& s, auto&) {
         s.extraInfo.insert(u"LSMinimumSystemVersion"_qs, u"13.5.0.1"_qs);
       },
       C::minimumOSVersionUnsupported,
       u"minimum macOS version unsupported required=13.5.0.1 current=13.5.0"_qs,
       "fourth component counts"},
      {[](BundleSpec& s, auto&) { s.extraInfo.insert(u"LSMinimumSystemVersion"_qs, u"13.x"_qs); },
       std::nullopt,
       {},
       "13.x reads as 13.0"},
      {[](BundleSpec& s, auto&) { s.executable = QString(); }, C::missingExecutable,
       u"missing CFBundleExecutable stagedApp="_qs, "no executable named"},
      {[](BundleSpec& s, auto&) { s.executable = u"Other"_qs; }, C::missingExecutable,
       u"missing executable executableName=Other expectedPath="_qs, "named executable absent"},
      {[](BundleSpec& s, auto&) { s.sign = false; }, C::signatureValidationFailed,
       u"Code signature verification failed: code object is not signed at all"_qs, "unsigned"},
      {[](BundleSpec& s, auto&) { s.team = std::nullopt; }, C::teamIdentifierMismatch,
       u"team identifier mismatch expectedTeamID=TEAM123456 actualTeamID=<empty> stagedApp="_qs,
       "no team in the seal"},
      {[](BundleSpec& s, auto& h) {
         s.team = std::nullopt;
         h.expectedTeamIdentifier = std::nullopt;
       },
       std::nullopt,
       {},
       "no team required"},
      {[](BundleSpec& s, auto&) { s.team = u"OTHER"_qs; }, C::teamIdentifierMismatch,
       u"team identifier mismatch expectedTeamID=TEAM123456 actualTeamID=OTHER"_qs, "other team"},
  };
  for (const Row& row : rows) {
    BundleSpec spec;
    auto host = testHost();
    row.change(spec, host);
    const Outcome outcome = validate(makeBundle(basis::testing::makeTempDir(), spec), host);
    EXPECT_EQ(outcome.error, row.expected) << row.proves;
    if (row.expected) {
      ASSERT_EQ(outcome.lines.size(), 1) << row.proves;
      EXPECT_TRUE(
          outcome.lines[0].startsWith(u"VantoAppBundleCodeSignatureValidator: "_qs + row.lineStart))
          << row.proves << ": " << outcome.lines[0].toStdString();
    } else {
      EXPECT_TRUE(outcome.lines.isEmpty()) << row.proves;
    }
  }
}

TEST(CodeSignatureValidator, UnreadableInfoIsAnInvalidArchiveWithoutALine) {
  const QString dir = basis::testing::makeTempDir();
  const QString bundle = makeBundle(dir);
  writeFile(bundle + u"/Contents/Info.plist"_qs, "<plist><array/></plist>");
  auto outcome = validate(bundle);
  EXPECT_EQ(outcome.error, C::invalidArchive);
  EXPECT_TRUE(outcome.lines.isEmpty());
  QFile::remove(bundle + u"/Contents/Info.plist"_qs);
  outcome = validate(bundle);
  EXPECT_EQ(outcome.error, C::invalidArchive);
  EXPECT_TRUE(outcome.lines.isEmpty());
}

TEST(CodeSignatureValidator, ExecutableThatIsAFolderIsMissing) {
  BundleSpec spec;
  spec.executable = u"Tool"_qs;
  const QString bundle = makeBundle(basis::testing::makeTempDir(), spec);
  QDir().mkpath(bundle + u"/Contents/MacOS/Tool"_qs);
  const Outcome outcome = validate(bundle);
  EXPECT_EQ(outcome.error, C::missingExecutable);
  ASSERT_EQ(outcome.lines.size(), 1);
  EXPECT_TRUE(
      outcome.lines[0].endsWith(u" expectedPath="_qs + bundle + u"/Contents/MacOS/Tool"_qs));
}

// Every way a sealed bundle can differ from its seal is a signature failure.
TEST(BundleSeal, DetectsEveryChange) {
  struct Row {
    std::function<void(const QString&)> tamper;
    QString reason;
  };
  const std::vector<Row> rows = {
      {[](const QString& b) { writeFile(b + u"/Contents/MacOS/Zentact"_qs, "evil"); },
       u"file modified: Contents/MacOS/Zentact"_qs},
      {[](const QString& b) {
         QFile::remove(b + u"/Contents/Resources/en.lproj/Localizable.strings"_qs);
       },
       u"file missing: Contents/Resources/en.lproj/Localizable.strings"_qs},
      {[](const QString& b) { writeFile(b + u"/Contents/MacOS/extra"_qs, "x"); },
       u"file added: Contents/MacOS/extra"_qs},
      {[](const QString& b) {
         QFile::remove(b + u"/Contents/Resources/en.lproj/Alias.strings"_qs);
         QFile::link(u"../../Info.plist"_qs, b + u"/Contents/Resources/en.lproj/Alias.strings"_qs);
       },
       u"link modified: Contents/Resources/en.lproj/Alias.strings"_qs},
      {[](const QString& b) { QFile::link(u"/etc/passwd"_qs, b + u"/Contents/Resources/out"_qs); },
       u"link leaves the bundle: Contents/Resources/out"_qs},
      {[](const QString& b) { QFile::link(u"../../../.."_qs, b + u"/Contents/Resources/up"_qs); },
       u"link leaves the bundle: Contents/Resources/up"_qs},
      {[](const QString& b) {
         writeFile(b + u"/Contents/XPCServices/Launcher.xpc/Contents/MacOS/Launcher"_qs, "evil");
       },
       u"file modified: Contents/XPCServices/Launcher.xpc/Contents/MacOS/Launcher"_qs},
      {[](const QString& b) { signBundle(b, testSeed(9), u"TEAM123456"_qs); },
       u"signing key is not trusted"_qs},
      {[](const QString& b) {
         QFile f(b + u"/Contents/_CodeSignature/CodeResources"_qs);
         f.open(QIODevice::Append);
         f.write(" ");
       },
       u"signature does not verify"_qs},
      {[](const QString& b) {
         writeFile(b + u"/Contents/_CodeSignature/CodeSignature"_qs, "short");
       },
       u"code signature is malformed"_qs},
  };
  for (const Row& row : rows) {
    const QString bundle = makeBundle(basis::testing::makeTempDir());
    EXPECT_NO_THROW(verifyBundleSeal(bundle, {testPublicKey()}));
    row.tamper(bundle);
    try {
      verifyBundleSeal(bundle, {testPublicKey()});
      ADD_FAILURE() << "verified after: " << row.reason.toStdString();
    } catch (const BundleSealError& e) {
      EXPECT_EQ(e.reason(), row.reason);
    }
  }
}

TEST(BundleSeal, NestedBundleIsCheckedOnItsOwn) {
  const QString bundle = makeBundle(basis::testing::makeTempDir());
  // Resealing only the outer bundle over a changed nested one still fails: the nested seal holds.
  writeFile(bundle + u"/Contents/XPCServices/Launcher.xpc/Contents/MacOS/Launcher"_qs, "evil");
  const QString nestedSeal =
      bundle + u"/Contents/XPCServices/Launcher.xpc/Contents/_CodeSignature"_qs;
  const QByteArray manifest = [&] {
    QFile f(nestedSeal + u"/CodeResources"_qs);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  signBundle(bundle, testSeed(), u"TEAM123456"_qs); // reseals nested and outer alike
  EXPECT_NO_THROW(verifyBundleSeal(bundle, {testPublicKey()}));
  writeFile(nestedSeal + u"/CodeResources"_qs, manifest);
  EXPECT_THROW(verifyBundleSeal(bundle, {testPublicKey()}), BundleSealError);
}

// The signature is plain Ed25519 over the manifest bytes, so an independent verifier agrees.
TEST(BundleSeal, OpensslVerifiesTheSignature) {
  const QString dir = basis::testing::makeTempDir();
  const QString bundle = makeBundle(dir);
  QFile sig(bundle + u"/Contents/_CodeSignature/CodeSignature"_qs);
  ASSERT_TRUE(sig.open(QIODevice::ReadOnly));
  const QByteArray both = sig.readAll();
  ASSERT_EQ(both.size(), 96);
  writeFile(dir + u"/sig.bin"_qs, both.mid(32));
  // SubjectPublicKeyInfo DER of an Ed25519 key: a fixed 12-byte prefix, then the key.
  const QByteArray der = QByteArray::fromHex("302a300506032b6570032100") + both.left(32);
  writeFile(dir + u"/key.pem"_qs,
            "-----BEGIN PUBLIC KEY-----\n" + der.toBase64() + "\n-----END PUBLIC KEY-----\n");
  auto run = [&](const QString& data) {
    QProcess p;
    p.start(u"openssl"_qs,
            {u"pkeyutl"_qs, u"-verify"_qs, u"-pubin"_qs, u"-inkey"_qs, dir + u"/key.pem"_qs,
             u"-rawin"_qs, u"-in"_qs, data, u"-sigfile"_qs, dir + u"/sig.bin"_qs});
    p.waitForFinished(60000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  };
  EXPECT_EQ(run(bundle + u"/Contents/_CodeSignature/CodeResources"_qs), 0);
  writeFile(dir + u"/other"_qs, "not the manifest");
  EXPECT_NE(run(dir + u"/other"_qs), 0);
}

TEST(SignBundleTool, SealsWithTheGivenKey) {
  const QString dir = basis::testing::makeTempDir();
  BundleSpec spec;
  spec.sign = false;
  const QString bundle = makeBundle(dir, spec);
  writeFile(dir + u"/seed"_qs, testSeed(5).toHex() + "\n");
  QProcess p;
  p.start(QStringLiteral(ZENTACT_SIGN_BUNDLE),
          {u"--key"_qs, dir + u"/seed"_qs, u"--team"_qs, u"TEAM123456"_qs, bundle});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_NO_THROW(verifyBundleSeal(bundle, {testPublicKey(5)}));
  EXPECT_EQ(bundleSealTeamIdentifier(bundle), u"TEAM123456"_qs);
  p.start(QStringLiteral(ZENTACT_SIGN_BUNDLE),
          {u"--key"_qs, dir + u"/seed"_qs, u"--public-key"_qs});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.readAllStandardOutput().trimmed(), testPublicKey(5).toHex());
  p.start(QStringLiteral(ZENTACT_SIGN_BUNDLE), {bundle});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 1);
}

TEST(FileSafety, PicksOnlyRealBundlesInsideTheContainer) {
  const QString dir = basis::testing::makeTempDir();
  QDir().mkpath(dir + u"/a/Upper.APP"_qs);
  QDir().mkpath(dir + u"/ab/X.app"_qs);
  writeFile(dir + u"/a/file.app"_qs, "x");
  QFile::link(dir + u"/a/Upper.APP"_qs, dir + u"/a/Link.app"_qs);
  using namespace VantoAppBundleFileSafety;
  EXPECT_EQ(realDirectoryAppBundle(dir + u"/a/Upper.APP"_qs, dir + u"/a"_qs),
            dir + u"/a/Upper.APP"_qs);
  EXPECT_EQ(realDirectoryAppBundle(dir + u"/a/Upper.APP"_qs, dir + u"/a/"_qs),
            dir + u"/a/Upper.APP"_qs);
  EXPECT_EQ(realDirectoryAppBundle(dir + u"/a/file.app"_qs, dir + u"/a"_qs), std::nullopt);
  EXPECT_EQ(realDirectoryAppBundle(dir + u"/a/notes.txt"_qs, dir + u"/a"_qs), std::nullopt);
  EXPECT_THROW(realDirectoryAppBundle(dir + u"/a/Link.app"_qs, dir + u"/a"_qs),
               VantoUpdateInstallerException);
  EXPECT_THROW(realDirectoryAppBundle(dir + u"/ab/X.app"_qs, dir + u"/a"_qs),
               VantoUpdateInstallerException);
  EXPECT_TRUE(isRealDirectoryAppBundle(dir + u"/a/Upper.APP"_qs));
  EXPECT_FALSE(isRealDirectoryAppBundle(dir + u"/a/Link.app"_qs));
}

TEST(SystemVersion, ReadsOsReleaseAndCompares) {
  const QString dir = basis::testing::makeTempDir();
  writeFile(dir + u"/os-release"_qs, "NAME=\"X\"\nVERSION_ID=\"13.6.1\"\n");
  const SystemVersion v = SystemVersion::fromOsRelease(dir + u"/os-release"_qs);
  EXPECT_EQ(v.major, 13);
  EXPECT_EQ(v.minor, 6);
  EXPECT_EQ(v.patch, 1);
  EXPECT_EQ(VantoAppBundleCodeSignatureValidator::compareSystemVersion(u"14"_qs, v), 1);
  EXPECT_EQ(VantoAppBundleCodeSignatureValidator::compareSystemVersion(u"13.6.1.0"_qs, v), 0);
  EXPECT_EQ(VantoAppBundleCodeSignatureValidator::compareSystemVersion(u"13.x"_qs, v), -1);
}

} // namespace
