#pragma once
// Filling the updater's localized formats: "%@" takes the next argument, "%2$@" the
// second, "%%" is a percent sign. A place without an argument stays as written, so a
// translation that drops or reorders places never loses text.

#include <QString>
#include <QStringList>

namespace zentact {

QString formatWithObjects(const QString& format, const QStringList& arguments);

} // namespace zentact
