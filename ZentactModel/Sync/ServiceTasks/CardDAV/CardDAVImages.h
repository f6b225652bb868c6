#pragma once
// Images of the CardDAV push and of the attachment downloads: JPEG encoding at a quality,
// the reduction of a photo before it is inlined into a pushed card, and the check that a
// downloaded photo or logo is a picture at all.
//
// Threads: any; nothing here keeps state.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace zentact {

// The image as JPEG at the quality (0 to 1) with no metadata; none when it cannot be
// encoded (a null image, for one).
std::optional<QByteArray> DXJPEGDataFromCGImage(const QImage& image, double quality);

struct CardDAVImageLimits {
  // Bytes a photo may take in a pushed card.
  qint64 budget = 192000;
  // Pixels of a photo within the budget before it is scaled down (250 x 250).
  qint64 pixelLimit = 62500;
};

// The bytes of a photo as they go into a pushed card. A photo above the budget is encoded
// as JPEG at falling qualities until it fits (the smallest result when none does); one
// within the budget but above the pixel limit is scaled down to that area and encoded at
// 0.9. Whatever cannot be decoded or encoded goes as read.
QByteArray reducedImageDataForPush(const QByteArray& bytes, const CardDAVImageLimits& limits);

// Whether the file holds a readable picture: no for an empty path, a file of no bytes, or
// content no image reader recognises. A size the file system cannot tell is not held
// against the file.
bool isValidImageFileAtPath(const QString& path);

} // namespace zentact
