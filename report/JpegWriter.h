// JPEG encoding of a picture with libjpeg (baseline, 24-bit colour), for the saved charts and the
// report pages.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

inline constexpr int ChartJpegQuality = 75;

// The JPEG bytes of image, with the image's resolution as its density; nullopt for a null image
// or when the codec reports an error.
std::optional<QByteArray> encodeJpeg(const QImage& image, int quality = ChartJpegQuality);
// Encodes image and writes it to path through the checked writer, replacing an existing file;
// false when either fails (a failed write leaves an existing file as it was; error says why).
bool writeJpegFile(const QImage& image, const QString& path, int quality = ChartJpegQuality, QString* error = nullptr);
