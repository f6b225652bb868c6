#pragma once
// Where the system keeps its state. Everything lives under one root: $ZENTACT_HOME
// when it is set (tests always set it), else the XDG folders of the user. Each
// function reads the environment at every call, so a process that changes
// ZENTACT_HOME before using them gets the new place.
//
// Pure functions of the environment; any thread.

#include <QString>

namespace basis {

// $ZENTACT_HOME, else $XDG_CONFIG_HOME/zentact, else ~/.config/zentact.
QString configurationRoot();
// $ZENTACT_HOME, else $XDG_DATA_HOME/zentact, else ~/.local/share/zentact.
QString dataRoot();
// The user's own temporary folder ("<data root>/tmp"), for files the system writes and
// soon removes. The system's /tmp is shared by every user and program: predictable names
// there collide and can be planted. Callers create it (mode 0700) before use.
QString temporaryFolder();
// The folder of preference files ("<configuration root>/Preferences").
QString preferencesFolder();
// The container shared by the programs of an application group
// ("<data root>/Group Containers/<identifier>"); empty when the identifier is not a
// plain file name (see isPlainFileName).
QString applicationGroupContainerPath(const QString& groupIdentifier);

// True for a name that can stand as one file name in a folder: not empty, not "." or
// "..", no '/', '\\' or NUL, not starting with '.', at most 200 UTF-8 bytes (room
// for the suffixes of the files made beside it).
bool isPlainFileName(const QString& name);

} // namespace basis
