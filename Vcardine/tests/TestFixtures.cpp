#include "TestFixtures.h"

#include "Vcardine/VCardUtils.h"

#include "basis/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace {

QString fixtureDir() {
  return basis::testing::testDataDir() + u"/fixtures"_qs;
}

} // namespace

QString fixtureText(const QString& name) {
  QFile f(fixtureDir() + u'/' + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
  return zentact::vcard::VCardUtils::stringFromData(f.readAll(), QString());
}

QStringList fixtureNames() {
  return QDir(fixtureDir()).entryList(QDir::Files, QDir::Name);
}
