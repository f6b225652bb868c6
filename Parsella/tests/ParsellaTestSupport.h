#pragma once
// Shared helpers of the Parsella tests: a parser with the built-in patterns, a resource
// bundle written into a temporary folder, and capture of the debug lines.

#include "Parsella/Parser/Parsella.h"

#include "basis/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace zentact::testing {

inline QString u8(const char* text) {
  return QString::fromUtf8(text);
}

// None for a null pointer.
inline std::optional<QString> opt(const char* text) {
  return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// One "Website" link to the URL.
inline std::vector<ParsedLink> linkTo(const char* url) {
  return {ParsedLink(QStringLiteral("Website"), *basis::Url::fromString(u8(url)))};
}

inline std::unique_ptr<Parsella> makeParser(bool debugLogging = false) {
  return std::make_unique<Parsella>(NameOrder::firstLast, std::nullopt, debugLogging);
}

// A bundle folder with the given files (path relative to the bundle -> content).
inline basis::Bundle makeBundle(const std::map<QString, QByteArray>& files) {
  const QString root =
      basis::testing::makeTempDir(QStringLiteral("bundle")) + QStringLiteral("/Test.bundle");
  QDir().mkpath(root);
  for (const auto& [path, content] : files) {
    const QString full = root + u'/' + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  return *basis::Bundle::fromPath(root);
}

inline QByteArray patternList(const std::map<QString, QString>& patterns) {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [key, value] : patterns)
    xml +=
        "<key>" + key.toUtf8() + "</key><string>" + value.toHtmlEscaped().toUtf8() + "</string>\n";
  return xml + "</dict>\n</plist>\n";
}

// The lines a block wrote to standard output.
template <typename Block>
QStringList capturedLines(Block&& block) {
  ::testing::internal::CaptureStdout();
  block();
  std::fflush(stdout);
  const QString out = QString::fromStdString(::testing::internal::GetCapturedStdout());
  return out.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace zentact::testing
