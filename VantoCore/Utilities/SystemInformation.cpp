#include "VantoCore/Utilities/SystemInformation.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <cstring>
#include <mutex>

namespace zentact {

namespace {

QString readFirstLine(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readLine()).trimmed().remove(QChar(u'\0'));
}

// The value of a KEY=value line of os-release, unquoted.
QString osReleaseValue(const QByteArray& contents, const QByteArray& key) {
  for (const QByteArray& line : contents.split('\n')) {
    if (!line.startsWith(key + '=')) continue;
    QByteArray value = line.mid(key.size() + 1).trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.mid(1, value.size() - 2);
    return QString::fromUtf8(value);
  }
  return {};
}

QString hardwareModel() {
  for (const char* path : {"/sys/devices/virtual/dmi/id/product_name", "/proc/device-tree/model"}) {
    const QString model = readFirstLine(QString::fromLatin1(path));
    if (!model.isEmpty()) return model;
  }
  return u"Unknown"_qs;
}

std::mutex g_hardwareAddressLock;
std::optional<QByteArray> g_hardwareAddress;

// The built-in interface: the first (by name) that is backed by a device and is not
// virtual; the address file holds "aa:bb:...".
std::optional<QByteArray> lookUpHardwareAddress() {
  QDir net(u"/sys/class/net"_qs);
  for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    if (!QFile::exists(net.filePath(name + u"/device"_qs))) continue;
    const QString text = readFirstLine(net.filePath(name + u"/address"_qs));
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1().replace(':', ""));
    if (!bytes.isEmpty() && bytes != QByteArray(bytes.size(), '\0')) return bytes;
  }
  return std::nullopt;
}

} // namespace

QString cpuTypeForMachine(const QString& machine) {
  if (machine.isEmpty()) return {};
  if (machine == u"x86_64" || machine == u"amd64") return u"Intel 64-bit"_qs;
  if (machine == u"aarch64" || machine == u"arm64") return u"Apple Silicon"_qs;
  if (machine == u"i386" || machine == u"i486" || machine == u"i586" || machine == u"i686")
    return u"Intel 32-bit"_qs;
  if (machine.startsWith(u"arm")) return u"ARM 32-bit"_qs;
  return u"Unknown"_qs;
}

QString getCPUtype() {
  utsname names{};
  if (uname(&names) != 0) return {};
  return cpuTypeForMachine(QString::fromLatin1(names.machine));
}

QString systemInfo() {
  QByteArray osRelease;
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    QFile file(QString::fromLatin1(path));
    if (file.open(QIODevice::ReadOnly)) {
      osRelease = file.readAll();
      break;
    }
  }
  utsname names{};
  const QString kernel = uname(&names) == 0 ? QString::fromLatin1(names.release) : QString();
  QString build = osReleaseValue(osRelease, "BUILD_ID");
  if (build.isEmpty()) build = kernel;
  const auto orNil = [](const QString& s) { return s.isEmpty() ? u"(null)"_qs : s; };
  return orNil(osReleaseValue(osRelease, "NAME")) + u' ' +
         orNil(osReleaseValue(osRelease, "VERSION_ID")) + u" ("_qs + orNil(build) + u") "_qs +
         getCPUtype() + u" ("_qs + hardwareModel() + u')';
}

QString localIPAddresses() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  QStringList entries;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
      continue;
    char buffer[64];
    const int family = entry->ifa_addr->sa_family;
    const void* address = nullptr;
    if (family == AF_INET)
      address = &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
    else if (family == AF_INET6)
      address = &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
    else
      continue;
    if (inet_ntop(family, address, buffer, sizeof buffer))
      entries.append(QString::fromLatin1(entry->ifa_name) + u':' + QString::fromLatin1(buffer));
  }
  freeifaddrs(list);
  return entries.join(u", ");
}

std::optional<QString> addressHost(const QByteArray& socketAddress) {
  sa_family_t family = 0;
  if (static_cast<size_t>(socketAddress.size()) < sizeof family) return std::nullopt;
  std::memcpy(&family, socketAddress.constData(), sizeof family);
  char buffer[INET6_ADDRSTRLEN];
  if (family == AF_INET) {
    sockaddr_in address{};
    if (static_cast<size_t>(socketAddress.size()) <
        offsetof(sockaddr_in, sin_addr) + sizeof address.sin_addr)
      return std::nullopt;
    std::memcpy(&address, socketAddress.constData(),
                std::min(sizeof address, static_cast<size_t>(socketAddress.size())));
    if (!inet_ntop(AF_INET, &address.sin_addr, buffer, sizeof buffer)) return std::nullopt;
  } else if (family == AF_INET6) {
    sockaddr_in6 address{};
    if (static_cast<size_t>(socketAddress.size()) <
        offsetof(sockaddr_in6, sin6_addr) + sizeof address.sin6_addr)
      return std::nullopt;
    std::memcpy(&address, socketAddress.constData(),
                sizeof address.sin6_family + sizeof address.sin6_port +
                    sizeof address.sin6_flowinfo + sizeof address.sin6_addr);
    if (!inet_ntop(AF_INET6, &address.sin6_addr, buffer, sizeof buffer)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return QString::fromLatin1(buffer);
}

std::uint16_t addressPort(const QByteArray& socketAddress) {
  if (socketAddress.size() < 4) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(socketAddress.constData());
  return static_cast<std::uint16_t>((bytes[2] << 8) | bytes[3]);
}

QString formatHardwareAddress(const QByteArray& bytes) {
  if (bytes.isEmpty()) return u"99:99:99:99:99:99"_qs;
  return QString::fromLatin1(bytes.toHex(':'));
}

QString getMacHardwareID() {
  std::lock_guard lock(g_hardwareAddressLock);
  if (!g_hardwareAddress) g_hardwareAddress = lookUpHardwareAddress();
  return formatHardwareAddress(g_hardwareAddress.value_or(QByteArray()));
}

} // namespace zentact
