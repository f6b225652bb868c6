#include "VantoCore/Utilities/ApplicationInformation.h"

#include "basis/bundle/Bundle.h"
#include "basis/time/Calendar.h"
#include "basis/time/Locale.h"
#include "basis/values/Value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zentact {

namespace {

QString infoValue(const char* key) {
  return basis::Bundle::main()
      .objectForInfoDictionaryKey(QString::fromLatin1(key))
      .toString()
      .value_or(QString());
}

// The command names of the running processes.
QStringList runningIdentifiers() {
  QStringList names;
  const QDir proc(u"/proc"_qs);
  for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isPid = false;
    entry.toLongLong(&isPid);
    if (!isPid) continue;
    QFile comm(proc.filePath(entry + u"/comm"_qs));
    if (comm.open(QIODevice::ReadOnly)) names.append(QString::fromUtf8(comm.readAll()).trimmed());
  }
  return names;
}

} // namespace

QString appName() {
  // Without an Info.plist entry the executable's own file name is the name.
  static const QString value = [] {
    const QString name = infoValue("CFBundleExecutable");
    return name.isEmpty() ? QFileInfo(QFile::symLinkTarget(u"/proc/self/exe"_qs)).fileName() : name;
  }();
  return value;
}

QString appVersion() {
  static const QString value = infoValue("CFBundleShortVersionString");
  return value;
}

QString appBuild() {
  static const QString value = infoValue("CFBundleVersion");
  return value;
}

QString languageCode() {
  static const QString value = basis::Locale::current().languageCode().toUpper();
  return value;
}

QString calendarIdentifier() {
  static const QString value =
      basis::Calendar::current().identifier() == basis::Calendar::Identifier::iso8601
          ? u"ISO8601"_qs
          : u"GREGORIAN"_qs;
  return value;
}

QStringList firewallsForIdentifiers(const QStringList& identifiers) {
  QStringList list;
  const auto addOnce = [&](const QString& name) {
    if (list.contains(name)) return false;
    list.append(name);
    return true;
  };
  for (const QString& id : identifiers) {
    if (id.startsWith(u"at.obdev.")) addOnce(u"Little Snitch"_qs);
    if (id.startsWith(u"com.avast.") && addOnce(u"Avast"_qs)) continue;
    if (id.startsWith(u"com.intego.") && addOnce(u"Intego Suite"_qs)) continue;
    if (id.startsWith(u"com.metakine.handsoff") && addOnce(u"Hands Off"_qs)) continue;
    if (id.startsWith(u"com.radiosilenceapp") && addOnce(u"Radio Silence"_qs)) continue;
    if (id.contains(u"vallum") && addOnce(u"Vallum"_qs)) continue;
    if (id.contains(u"com.symantec.nfm"))
      list.append(u"Norton Security"_qs);
    else if (id.contains(u"com.symantec"))
      list.append(u"Norton Tools"_qs);
    else if (id.contains(u"com.objective-see.lulu"))
      list.append(u"Objective-See LuLu"_qs);
    else if (id.contains(u"ch.tripmode.TripMode"))
      list.append(u"TripMode"_qs);
    else if (id.contains(u"com.confirmed.lockdownMac"))
      list.append(u"Lockdown Privacy App"_qs);
    else if (id.contains(u"com.sameh.datacever"))
      list.append(u"Data Cever"_qs);
  }
  return list;
}

QStringList getInstalledFirewalls() {
  return firewallsForIdentifiers(runningIdentifiers());
}

bool isRunning(const QString& identifier) {
  return !identifier.isNull() && runningIdentifiers().contains(identifier);
}

bool runningInDebugger() {
  QFile status(u"/proc/self/status"_qs);
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("TracerPid:")) return line.mid(10).trimmed() != "0";
  return false;
}

} // namespace zentact
