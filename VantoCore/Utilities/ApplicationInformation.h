#pragma once
// Facts about the running application and the machine for window titles, logs, support
// reports and the database information report.
//
// Any thread. The first five compute their value once, on first call, and keep it
// (later changes of locale or bundle are not seen). On this system a "running
// application" is a process, identified by its command name.

#include <QString>
#include <QStringList>

namespace zentact {

// The main bundle's "CFBundleExecutable" (else the executable's file name),
// "CFBundleShortVersionString" and "CFBundleVersion" values; an empty text when missing.
QString appName();
QString appVersion();
QString appBuild();
// The current locale's language code, upper-cased ("EN").
QString languageCode();
// The current locale's calendar identifier, upper-cased ("GREGORIAN").
QString calendarIdentifier();
// The firewall and network-filter products among the running processes.
QStringList getInstalledFirewalls();
// The product names the identifiers of running applications stand for, in order.
QStringList firewallsForIdentifiers(const QStringList& identifiers);
// Whether a running process has this identifier (command name); false for a null one.
bool isRunning(const QString& identifier);
// Whether a debugger (any tracer) is attached to this process.
bool runningInDebugger();

} // namespace zentact
