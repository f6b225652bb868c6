#include "VantoCore/Utilities/ApplicationInformation.h"
#include "VantoCore/Utilities/RequestLog.h"
#include "VantoCore/Utilities/SystemInformation.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include <gtest/gtest.h>

using namespace zentact;

namespace {
QByteArray bytesOf(const void* p, size_t n) {
  return QByteArray(static_cast<const char*>(p), static_cast<qsizetype>(n));
}
} // namespace

TEST(SystemInformation, SocketAddresses) {
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_port = htons(8843);
  inet_pton(AF_INET, "192.168.1.20", &v4.sin_addr);
  const QByteArray data4 = bytesOf(&v4, sizeof v4);
  EXPECT_EQ(addressHost(data4), u"192.168.1.20");
  EXPECT_EQ(addressPort(data4), 8843);

  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(443);
  inet_pton(AF_INET6, "fe80::1", &v6.sin6_addr);
  const QByteArray data6 = bytesOf(&v6, sizeof v6);
  EXPECT_EQ(addressHost(data6), u"fe80::1");
  EXPECT_EQ(addressPort(data6), 443);

  // short data never reads past its end
  EXPECT_EQ(addressHost(data6.first(12)), std::nullopt);
  EXPECT_EQ(addressHost(data4.first(6)), std::nullopt);
  EXPECT_EQ(addressHost(QByteArray()), std::nullopt);
  EXPECT_EQ(addressPort(QByteArray(3, '\1')), 0);
}

TEST(SystemInformation, TextsFromLinuxSources) {
  EXPECT_EQ(cpuTypeForMachine(u"x86_64"_qs), u"Intel 64-bit");
  EXPECT_EQ(cpuTypeForMachine(u"aarch64"_qs), u"Apple Silicon");
  EXPECT_EQ(cpuTypeForMachine(u"i686"_qs), u"Intel 32-bit");
  EXPECT_EQ(cpuTypeForMachine(u"armv7l"_qs), u"ARM 32-bit");
  EXPECT_EQ(cpuTypeForMachine(u"riscv64"_qs), u"Unknown");
  EXPECT_FALSE(getCPUtype().isEmpty());
  EXPECT_EQ(formatHardwareAddress(QByteArray::fromHex("001b638445e6")), u"00:1b:63:84:45:e6");
  EXPECT_EQ(formatHardwareAddress(QByteArray()), u"99:99:99:99:99:99");
  EXPECT_EQ(getMacHardwareID().size(), 17);
  EXPECT_EQ(systemInfo().count(u'('), 2);
  for (const QString& entry : localIPAddresses().split(u", "_qs, Qt::SkipEmptyParts))
    EXPECT_FALSE(entry.startsWith(u"lo:")) << "loopback is left out";
}

TEST(ApplicationInformation, FirewallRules) {
  EXPECT_EQ(firewallsForIdentifiers({u"at.obdev.a"_qs, u"at.obdev.b"_qs}),
            QStringList{u"Little Snitch"_qs});
  EXPECT_EQ(firewallsForIdentifiers({u"com.symantec.nfm"_qs, u"com.symantec.nfm.x"_qs}),
            (QStringList{u"Norton Security"_qs, u"Norton Security"_qs}));
  EXPECT_EQ(firewallsForIdentifiers({u"x.vallum.com.symantec"_qs, u"y.vallum.com.symantec"_qs}),
            (QStringList{u"Vallum"_qs, u"Norton Tools"_qs}));
  EXPECT_FALSE(isRunning(QString()));
  EXPECT_FALSE(runningInDebugger());
  EXPECT_EQ(languageCode(), languageCode().toUpper());
  EXPECT_EQ(calendarIdentifier(), u"GREGORIAN");
}

TEST(RequestLog, MasksCredentialsAndCutsBodies) {
  net::URLRequest request(basis::Url::fromString(u"https://example.com/dav/"_qs).value());
  request.setHttpMethod(u"PROPFIND"_qs);
  request.setValue(u"Basic c2VjcmV0"_qs, u"authorization"_qs);
  request.setValue(u"session=abc"_qs, u"Cookie"_qs);
  request.setValue(u"1"_qs, u"Depth"_qs);
  request.setHttpBody(QByteArray("<propfind/>"));
  const QString text = requestLogText(request, 0x08);
  EXPECT_EQ(
      text,
      u"PROPFIND https://example.com/dav/\nauthorization: <>\nCookie: <>\nDepth: 1\n<propfind/>\n");
  EXPECT_FALSE(requestLogText(request, 0x10).contains(u"propfind/")); // no low bit: no body

  net::URLRequest form(basis::Url::fromString(u"https://example.com/token"_qs).value());
  form.setValue(u"application/x-www-form-urlencoded"_qs, u"Content-Type"_qs);
  form.setHttpBody(QByteArray("grant_type=password&password=hunter2"));
  EXPECT_FALSE(requestLogText(form, 0x0F).contains(u"hunter2"));

  const net::HTTPURLResponse tokenResponse(
      basis::Url::fromString(u"https://example.com/token"_qs).value(), 200,
      net::HTTPHeaders{{u"Set-Cookie"_qs, u"id=1"_qs}});
  const QString response =
      responseLogText(tokenResponse, QByteArray(R"({"access_token":"xyz"})"), 0x0F);
  EXPECT_FALSE(response.contains(u"xyz"));
  EXPECT_TRUE(response.startsWith(u"HTTP 200\nURL: https://example.com/token\nSet-Cookie: <>\n"));
  EXPECT_TRUE(logResponse(tokenResponse, {}, 0));
  const net::HTTPURLResponse failed(basis::Url::fromString(u"https://example.com/"_qs).value(), 404,
                                    {});
  EXPECT_EQ(responseLogText(failed, "gone", 0),
            u"HTTP 404\nURL: https://example.com/\nNO HEADERS\ngone\n");
  EXPECT_FALSE(logResponse(failed, "gone", 0));

  const QString big = bodyStringFromData(QByteArray(2000000, 'a'));
  EXPECT_EQ(big.size(), kRequestLogBodyLimit + 15);
  EXPECT_TRUE(big.endsWith(u"a...truncated..."));
  EXPECT_EQ(bodyStringFromData(QByteArray("\xff\xfe")), u"");
}
