#pragma once
// Facts about the machine and its network for the database information view, the
// start-up log and the service-discovery sync: the system line, processor kind, local
// addresses, socket-address text and the hardware address of the built-in network
// interface.
//
// Read from Linux sources (os-release, uname, /sys, getifaddrs). Any thread; only the
// hardware address is cached (under a lock), from its first successful lookup on.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace zentact {

// "<name> <version> (<build>) <processor kind> (<hardware model>)" from os-release
// (NAME, VERSION_ID, BUILD_ID or else the kernel release) and the machine's DMI or
// device-tree model ("Unknown" when there is none).
QString systemInfo();
// "Intel 64-bit", "Intel 32-bit", "Apple Silicon" (any 64-bit ARM), "ARM 32-bit",
// "Unknown", or "" when the machine type cannot be read.
QString getCPUtype();
// The processor kind for a uname machine name ("x86_64", "aarch64", ...).
QString cpuTypeForMachine(const QString& machine);
// "name:address" for every IPv4/IPv6 address of every interface that is up and not
// loopback, joined with ", "; "" when there is none or the list cannot be read.
QString localIPAddresses();
// The numeric host text of a socket address (struct sockaddr_in or sockaddr_in6 bytes);
// none for data too short for its family or of another family.
std::optional<QString> addressHost(const QByteArray& socketAddress);
// The port of such a socket address in host order; 0 when the data is too short.
std::uint16_t addressPort(const QByteArray& socketAddress);
// The built-in network interface's hardware address as lower-case hex pairs joined with
// ":", or "99:99:99:99:99:99" when there is none.
QString getMacHardwareID();
// The hex-pair text of address bytes; "99:99:99:99:99:99" for none.
QString formatHardwareAddress(const QByteArray& bytes);

} // namespace zentact
