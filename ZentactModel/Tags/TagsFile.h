#pragma once
// The tags file ("Tags.plist"): a binary property list whose root is a dictionary from
// tag name to tag record. Several processes (the application, the mail extension, a
// second copy) share it.
//
// Coordination: readers take a shared flock on "<file>.lock", writers an exclusive one,
// held across read, merge and write, so a read-merge-write of one process never
// interleaves with another's. The data file itself cannot carry the lock: every write
// replaces it (temporary file and rename), so readers never see half a file.
//
// Pure functions over files; any thread. A failed read or write is reported by the
// result and never thrown.

#include "basis/values/Value.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace zentact {

using TagRecord = basis::Value::Dictionary;
using TagHistory = QMap<QString, TagRecord>;

namespace tagsfile {

// None for no file, a read or parse error, or a root that is not a dictionary; entries
// whose value is no dictionary are dropped.
std::optional<TagHistory> read(const QString& path);
// Creates the parent folders, writes a binary property list atomically; false on any
// failure.
bool write(const TagHistory& history, const QString& path);
basis::Value::Dictionary serialize(const TagHistory& history);

// Runs the accessor under the shared (exclusive) lock; false, without running it, when
// the lock cannot be taken (its folder cannot be made).
bool coordinateReading(const QString& path, const std::function<void()>& accessor);
bool coordinateWriting(const QString& path, const std::function<void()>& accessor);

// The three-way merge of a save: base is the history last loaded from or written to the
// file, local the current one, disk what the file holds now. Local deletions, additions
// and changes are applied to disk; conflicts go to the later "lastMod" (local on a tie
// for an addition, the file only when strictly later for a change).
TagHistory merged(const TagHistory& base, const TagHistory& local, const TagHistory& disk);

} // namespace tagsfile

} // namespace zentact
