#pragma once
// Conveniences on byte data: its bytes, its text, the JSON value it holds, and saving
// it to a temporary file. Pure functions apart from the file write; any thread.

#include "basis/core/Error.h"
#include "basis/encoding/TextEncoding.h"
#include "basis/url/Url.h"
#include "basis/values/Value.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zentact {

std::vector<std::uint8_t> bytes(const QByteArray& data);

// The data read as text in the encoding; none when the bytes are not valid in it.
std::optional<QString> string(const QByteArray& data, basis::TextEncoding encoding);

// The JSON value the data holds; throws basis::JsonException for text that is no JSON.
basis::Value jsonObject(const QByteArray& data);

// Thrown by writeToTemporaryFile() when the file cannot be written.
class TemporaryFileException : public basis::Exception {
public:
  using Exception::Exception;
};

// Writes the data atomically (a side file then replaces the destination, so an
// existing file of that name is replaced whole or not at all) to the file `name` in
// the process's temporary folder, and returns its URL. `name` must be one plain file
// name: empty names, ".", "..", and names with a path separator or NUL are refused; a
// leading "." is allowed (a hidden file stays inside the folder). A refused name or a failed write throws TemporaryFileException; no URL is
// ever returned for a file that was not written.
basis::Url writeToTemporaryFile(const QByteArray& data, const QString& name);

} // namespace zentact
