#include "updater/installer/FailureReport.h"

#include "basis/defaults/StateFolders.h"
#include "basis/testing/TestSupport.h"
#include "basis/values/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace zentact;
using Store = VantoAppBundleUpdateFailureReportStore;

namespace {

QStringList reportsIn(const QString& base) {
  return QDir(QFileInfo(base).path()).entryList(QDir::Files, QDir::Name);
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

TEST(FailureReport, UrlsAndAttemptNames) {
  EXPECT_EQ(Store::reportURL(u"com.example.z"_qs, u"/s"_qs),
            u"/s/com.example.z/SeamlessInstaller/VantoLicensingUpdateInstallerFailure.plist"_qs);
  EXPECT_EQ(Store::reportURL(QString(), u"/s"_qs), std::nullopt);
  EXPECT_EQ(Store::userApplicationSupportReportURL(u"z"_qs, QString()), std::nullopt);
  EXPECT_EQ(Store().reportURL(QString()), std::nullopt);
  const QString base = u"/s/z/SeamlessInstaller/VantoLicensingUpdateInstallerFailure.plist"_qs;
  EXPECT_EQ(Store::attemptReportURL(base, u"a/b c_é-1"_qs),
            u"/s/z/SeamlessInstaller/VantoLicensingUpdateInstallerFailure-a%2Fb%20c_é-1.plist"_qs);
  EXPECT_TRUE(Store::attemptReportURL(base, QString(128, u'x')));
  EXPECT_EQ(Store::attemptReportURL(base, QString(129, u'x')), std::nullopt);
  EXPECT_EQ(Store::attemptReportURL(base, QString()), std::nullopt);
}

TEST(FailureReport, WritesBaseAndAttemptCopies) {
  const Store store;
  const QString base = *store.reportURL(u"com.example.write"_qs);
  store.writeFailureReport(u"boom"_qs, base, basis::Date(1000), u"A1"_qs);
  EXPECT_EQ(reportsIn(base), (QStringList{u"VantoLicensingUpdateInstallerFailure-A1.plist"_qs,
                                          u"VantoLicensingUpdateInstallerFailure.plist"_qs}));
  const QByteArray bytes = readAll(base);
  EXPECT_EQ(bytes, readAll(*Store::attemptReportURL(base, u"A1"_qs)));
  EXPECT_TRUE(bytes.startsWith("bplist00"));
  store.writeFailureReport(u"again"_qs, base, basis::Date(1000), std::nullopt);
  EXPECT_FALSE(basis::readPropertyList(readAll(base)).contains(u"attemptIdentifier"_qs));
}

TEST(FailureReport, ConsumesThePreferredAttemptAndEverythingBesideIt) {
  const Store store;
  const QString base = *store.reportURL(u"com.example.consume"_qs);
  store.writeFailureReport(u"first"_qs, base, basis::Date(1), u"A1"_qs);
  store.writeFailureReport(u"second"_qs, base, basis::Date(2), u"A2"_qs);
  const auto report =
      store.consumeFailureReport(u"com.example.consume"_qs, u"A1"_qs, basis::Date(9));
  ASSERT_TRUE(report);
  EXPECT_EQ(*report, (VantoAppBundleUpdateFailureReport{u"first"_qs, basis::Date(1), u"A1"_qs}));
  EXPECT_TRUE(reportsIn(base).isEmpty());
}

TEST(FailureReport, FallsBackToTheBaseReport) {
  const Store store;
  const QString id = u"com.example.fallback"_qs;
  const QString base = *store.reportURL(id);
  store.writeFailureReport(u"old"_qs, base, basis::Date(1), u"A0"_qs);
  store.writeFailureReport(u"new"_qs, base, basis::Date(2), u"A2"_qs);
  const auto report = store.consumeFailureReport(id, u"missing"_qs, basis::Date(9));
  ASSERT_TRUE(report);
  EXPECT_EQ(report->errorDescription, u"new"_qs);
  EXPECT_EQ(reportsIn(base), QStringList{u"VantoLicensingUpdateInstallerFailure-A0.plist"_qs});
  EXPECT_EQ(store.consumeFailureReport(id, std::nullopt, basis::Date(9)), std::nullopt);

  QFile garbage(base);
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a plist");
  garbage.close();
  EXPECT_EQ(store.consumeFailureReport(id, std::nullopt, basis::Date(9)),
            (VantoAppBundleUpdateFailureReport{u"Unknown helper failure"_qs, basis::Date(9),
                                               std::nullopt}));
  EXPECT_FALSE(QFileInfo::exists(base));
}

} // namespace
