#pragma once

#include "gttool/NxPageText.h"

#include <QFileInfo>
#include <QMap>
#include <QString>

namespace mrk {

// Finds and reads the reference text of a page image, without a window, on
// any thread. The first that exists wins:
//   1. <image base name>.txt beside the image (scan-3.png -> scan-3.txt);
//   2. <N>.txt in the texts folder chosen for the image's folder, N being the
//      number the image name gives (scan-3.png -> 3.txt);
//   3. texts/<N>.txt in the image's folder or the folder above it;
//   4. the built-in text the name gives, only when the image's folder has
//      none of the above for any page (no chosen folder, no texts/ folder,
//      no text beside an image).
// Reading a text never changes its file.
class NxCorpusTexts
{
public:
    static constexpr qint64 defaultMaxBytes = 4 * 1024 * 1024;

    NxCorpusTexts() = default;

    // The chosen texts folders and the size limit as kept in the settings.
    static NxCorpusTexts fromSettings();
    // The text of one page with the settings' folders and limit.
    static NxPageText textOf(const QString &imagePath);

    // Texts larger than this (bytes) are not read.
    void setMaxBytes(qint64 bytes) { maxBytes = bytes; }
    qint64 maxFileBytes() const { return maxBytes; }
    // The texts folder for the images of imageFolder; an empty textsFolder
    // forgets the choice.
    void setTextsFolder(const QString &imageFolder, const QString &textsFolder);
    QString textsFolder(const QString &imageFolder) const;

    NxPageText textFor(const QString &imagePath) const;

    // The number an image name gives as written: the part between the last
    // "-" and the last "." when it is all digits ("scan-3.png" -> "3",
    // "scan-03.png" -> "03"); empty otherwise.
    static QString pageNumber(const QFileInfo &image);
    // Reads one text file: its words and line breaks, or a problem.
    static NxPageText readFile(const QString &path, qint64 maxBytes);
    // The words and line breaks of a text.
    static void splitWords(const QString &text, NxPageText *into);

    // The settings: the chosen folder of an image folder, and choosing one.
    static QString chosenFolder(const QString &imageFolder);
    static void chooseFolder(const QString &imageFolder, const QString &textsFolder);

private:
    qint64 maxBytes = defaultMaxBytes;
    // Image folder -> texts folder, both absolute and clean.
    QMap<QString, QString> folders;
};

} // namespace mrk
