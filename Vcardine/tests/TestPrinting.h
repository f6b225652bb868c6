#pragma once
// Readable gtest output for Qt text types (defined in TestPrinting.cpp).
#include <QString>
#include <QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QStringList& l, std::ostream* os);
QT_END_NAMESPACE
