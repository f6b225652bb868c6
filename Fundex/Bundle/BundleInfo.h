#pragma once
// Version, build, names, copyright and icon name from a bundle's information
// dictionary. A missing or non-text value reads as the empty text. The application
// functions read the main bundle (tests pass a bundle of their own). Any thread.

#include "basis/bundle/Bundle.h"

#include <QString>

namespace zentact::bundleinfo {

// "CFBundleShortVersionString"
QString releaseVersionNumber(const basis::Bundle& bundle);
// "CFBundleVersion"
QString buildVersionNumber(const basis::Bundle& bundle);
// "X" for a release version that reads in full as a number from 10 up to (not
// including) 10.1; otherwise "v" followed by the release version.
QString releaseVersionNumberPretty(const basis::Bundle& bundle);

QString applicationName(const basis::Bundle& mainBundle = basis::Bundle::main());
QString applicationDisplayName(const basis::Bundle& mainBundle = basis::Bundle::main());
QString applicationVersion(const basis::Bundle& mainBundle = basis::Bundle::main());
// "CFBundleVersion" without any "M" and "S".
QString applicationBuild(const basis::Bundle& mainBundle = basis::Bundle::main());
// "<version> (<build>)".
QString applicationVersionBuild(const basis::Bundle& mainBundle = basis::Bundle::main());
QString applicationCopyright(const basis::Bundle& mainBundle = basis::Bundle::main());
QString applicationIconName(const basis::Bundle& mainBundle = basis::Bundle::main());

} // namespace zentact::bundleinfo
