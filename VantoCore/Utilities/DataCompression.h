#pragma once
// The compressed data frame of local-network file exchange: an optional header the caller
// fills, the uncompressed length (4 bytes, big-endian), then one zlib stream (RFC 1950).
//
// Pure functions; any thread. Decompression trusts the recorded length only up to
// zlib's largest expansion (1032 times the compressed size), so a damaged or hostile
// frame cannot make it allocate more.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentact {

// The largest factor by which zlib's deflate data can expand.
inline constexpr qsizetype kMaximumInflationRatio = 1032;

// The frame with `extraHeaderBytes` zero bytes in front; none when zlib fails or the data
// is 4 GiB or longer. The level is clamped to 0..9; -1 is zlib's default level.
std::optional<QByteArray> compressedData(const QByteArray& data, int level = -1,
                                         qsizetype extraHeaderBytes = 0);
// The file's contents compressed at level 9; none when the file cannot be read.
std::optional<QByteArray> compressedDataWithFile(const QString& path);
// The inflated bytes of a frame without extra header; none for 4 bytes or fewer, a
// damaged stream, a stream longer than the recorded length, or a recorded length above
// 1032 times the body's size.
std::optional<QByteArray> uncompressedData(const QByteArray& frame);
// Writes uncompressedData atomically; false when decompression or writing fails.
bool writeUncompressedDataToFile(const QByteArray& frame, const QString& path);
// Replace the data by its frame or its inflated bytes; false (data unchanged) on failure.
bool compress(QByteArray& data);
bool uncompress(QByteArray& data);

// Whether any of the names occurs (literally, ignoring case) in the list of loaded kernel
// modules ("/proc/modules"); false when the list cannot be read.
bool matchingKernelExtensions(const QStringList& names);
// The same test on a given module listing.
bool kernelModuleListingMatches(const QString& listing, const QStringList& names);

} // namespace zentact
