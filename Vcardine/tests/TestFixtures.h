#pragma once
// The fixture cards of the Vcardine tests (tests/fixtures), decoded as the reader
// decodes files.
#include <QString>
#include <QStringList>

// The decoded text of one fixture file; a failed test when it cannot be read.
QString fixtureText(const QString& name);
// The names of every fixture file, sorted.
QStringList fixtureNames();
