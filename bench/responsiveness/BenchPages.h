#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Generated inputs of the responsiveness benchmark: scanned-looking pages,
// ground-truth files of many words, and folders of many entries.
namespace bench {

// Page sizes in pixels.
QSize a4At300Dpi();
QSize a3At600Dpi();

// A light page with dark word-shaped marks in lines, like a scan of text;
// grey: 8 bits per pixel, otherwise 32.
QImage scanLikePage(QSize size, bool grey, int seed);

// Writes page to path in the format its suffix names; JPEG at quality 90.
bool writePage(const QImage& page, const QString& path);

// The ground-truth file of an image of size with `words` word regions laid
// out in rows over the page, each with a short text.
QByteArray groundTruthXml(const QString& imageName, QSize size, int words, int seed);

// Fills folder with `count` entries named scan-000000.png ... that all are
// hard links to one small picture (a real file per entry costs the disk
// space and time of count files). False when the folder cannot be filled.
bool fillFolder(const QString& folder, int count);

} // namespace bench
