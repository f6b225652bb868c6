#include "basis/data/Compression.h"

#include <zlib.h>

#include <limits>

namespace basis {

QByteArray zlibCompress(QByteArrayView data, int level) {
  if (level < -1 || level > 9)
    throw CompressionException(QStringLiteral("zlib: level %1 outside -1 to 9").arg(level));
  if (static_cast<quint64>(data.size()) > std::numeric_limits<uLong>::max())
    throw CompressionException(QStringLiteral("zlib: input too large"));
  uLongf bound = compressBound(static_cast<uLong>(data.size()));
  QByteArray out(static_cast<qsizetype>(bound), Qt::Uninitialized);
  const int status = compress2(reinterpret_cast<Bytef*>(out.data()), &bound,
                               reinterpret_cast<const Bytef*>(data.data()),
                               static_cast<uLong>(data.size()), level);
  if (status != Z_OK)
    throw CompressionException(QStringLiteral("zlib: compression failed (%1)").arg(status));
  out.truncate(static_cast<qsizetype>(bound));
  return out;
}

QByteArray zlibUncompress(QByteArrayView data, qsizetype maxSize) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    throw CompressionException(QStringLiteral("zlib: cannot start decompression"));
  struct End {
    z_stream* s;
    ~End() { inflateEnd(s); }
  } end{&stream};

  QByteArray out;
  const Bytef* next = reinterpret_cast<const Bytef*>(data.data());
  qsizetype remaining = data.size();
  constexpr qsizetype kChunk = 64 * 1024;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (stream.avail_in == 0) {
      const auto take =
          static_cast<uInt>(std::min<qsizetype>(remaining, std::numeric_limits<uInt>::max()));
      stream.next_in = const_cast<Bytef*>(next);
      stream.avail_in = take;
      next += take;
      remaining -= take;
    }
    // Room for one more chunk, never past the limit (one byte past it detects overflow).
    const qsizetype room = std::min(kChunk, maxSize + 1 - out.size());
    const qsizetype before = out.size();
    out.resize(before + room);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    stream.avail_out = static_cast<uInt>(room);
    status = inflate(&stream, Z_NO_FLUSH);
    out.resize(before + room - static_cast<qsizetype>(stream.avail_out));
    if (out.size() > maxSize)
      throw CompressionException(
          QStringLiteral("zlib: data expands beyond the limit of %1 bytes").arg(maxSize));
    if (status == Z_STREAM_END) break;
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && remaining == 0)
      throw CompressionException(QStringLiteral("zlib: data is truncated"));
    if (status != Z_OK && status != Z_BUF_ERROR)
      throw CompressionException(
          QStringLiteral("zlib: data is damaged (%1)")
              .arg(QString::fromLatin1(stream.msg ? stream.msg : "unknown error")));
  }
  if (stream.avail_in != 0 || remaining != 0)
    throw CompressionException(QStringLiteral("zlib: other bytes follow the compressed data"));
  return out;
}

} // namespace basis
