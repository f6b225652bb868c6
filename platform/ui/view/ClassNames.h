#pragma once
// Classes looked up by name, as code does that knows a platform class only by its name
// ("NSThemeFrame", the window's frame view): whether a class of that name exists
// (View::isKindOfClassNamed tells whether a view is one). The platform's own names are
// known; other libraries register theirs.
//
// Main thread only.

#include <QString>

namespace ui {

bool classExists(const QString& name);
void registerClassName(const QString& name);

} // namespace ui
