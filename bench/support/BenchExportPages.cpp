/*
 * Builds folders of synthetic pages and times the least work a converter of their XML could do.
 * The folder writer draws one image, shares it among all pages and puts the same ground truth
 * beside each; the list of files it returns can go straight to the timing function. That function
 * reads, parses and writes each file through one helper, either in a plain loop or on a thread
 * pool, so both ways do the same work per file.
 */
#include "BenchExportPages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <unistd.h>

#include <numeric>
#include <vector>

namespace bench {

QByteArray thousandWordPage()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">\n"
                     "  <Metadata><Creator>bench</Creator><Created>2020-01-01T00:00:00</Created>"
                     "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>\n"
                     "  <Page imageFilename=\"page.png\" imageWidth=\"2480\" imageHeight=\"3508\">\n";
    int word = 0;
    for (int r = 0; r < 10; ++r) {
        xml += QString("    <TextRegion id=\"r%1\"><Coords points=\"100,%2 2300,%2 2300,%3 100,%3\"/>\n")
                   .arg(r).arg(100 + r * 330).arg(400 + r * 330).toUtf8();
        for (int l = 0; l < 10; ++l) {
            const int y = 100 + r * 330 + l * 32;
            xml += QString("      <TextLine id=\"r%1l%2\"><Coords points=\"100,%3 2300,%3 2300,%4 100,%4\"/>"
                           "<Baseline points=\"100,%5 2300,%5\"/>\n")
                       .arg(r).arg(l).arg(y).arg(y + 28).arg(y + 24).toUtf8();
            QStringList texts;
            for (int w = 0; w < 10; ++w, ++word) {
                // Words are 200 pixels wide with gaps of 20; the last starts at 100 + 9 * 220 =
                // 2080 and ends at 2280, inside the line's right edge of 2300.
                const int x = 100 + w * 220;
                const QString text = QString("word%1").arg(word);
                texts << text;
                xml += QString("        <Word id=\"w%1\"><Coords points=\"%2,%3 %4,%3 %4,%5 %2,%5\"/>"
                               "<TextEquiv conf=\"0.9\"><Unicode>%6</Unicode></TextEquiv></Word>\n")
                           .arg(word).arg(x).arg(y).arg(x + 200).arg(y + 28).arg(text).toUtf8();
            }
            // The line's own text follows its words, as the PAGE schema orders them, which is why
            // the words are collected in texts first.
            xml += "        <TextEquiv><Unicode>" + texts.join(' ').toUtf8() + "</Unicode></TextEquiv>\n";
            xml += "      </TextLine>\n";
        }
        xml += "    </TextRegion>\n";
    }
    xml += "  </Page>\n</PcGts>\n";
    return xml;
}

// Drawing text with QPainter needs a QGuiApplication to exist.
bool writeA4Image(const QString &path)
{
    QImage a4(2480, 3508, QImage::Format_Grayscale8);
    a4.fill(255);
    {
        // The enclosing block ends the painter before the image is saved.
        QPainter painter(&a4);
        painter.setFont(QFont("Sans", 40));
        for (int line = 0; line < 60; ++line)
            painter.drawText(150, 200 + line * 52,
                             QString("Line %1 of a page with words on it, written to be decoded.").arg(line));
    }
    return a4.save(path);
}

// error must not be null, as it is written without a check. With more than one page the folder
// must not already hold the later images: neither link nor QFile::copy replaces an existing file.
// After a failure, the files already written stay.
QStringList writeExportFolder(const QString &folder, int pages, const QByteArray &groundTruth, const QString &suffix,
                              QString *error)
{
    const QDir dir(folder);
    if (!QDir().mkpath(folder)) {
        *error = "cannot create " + folder;
        return {};
    }
    const QString first = dir.filePath("page-0.png");
    if (!writeA4Image(first)) {
        *error = "cannot write " + first;
        return {};
    }
    QStringList written;
    for (int i = 0; i < pages; ++i) {
        const QString name = QString("page-%1").arg(i);
        // Linked images are one file under several names, so changing one in place changes them
        // all; page-0.png is the original and is skipped below.
        const QString image = dir.filePath(name + ".png");
        // A link costs no disk space; a copy where the file system has none.
        if (i > 0 && ::link(QFile::encodeName(first).constData(), QFile::encodeName(image).constData()) != 0
            && !QFile::copy(first, image)) {
            *error = "cannot write " + image;
            return {};
        }
        QFile xml(dir.filePath(name + suffix));
        // A short write counts as a failure too.
        if (!xml.open(QIODevice::WriteOnly) || xml.write(groundTruth) != groundTruth.size()) {
            *error = "cannot write " + xml.fileName();
            return {};
        }
        written << xml.fileName();
    }
    return written;
}

namespace {

// A file that cannot be opened or parsed is passed over without a report, and no target is written
// for it.
void parseAndWrite(const QString &file, const QString &target)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = in.readAll();
    // The name only labels the document in libxml2's messages; XML_PARSE_NONET keeps the parser
    // from fetching anything over the network.
    xmlDoc *doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "page.xml", nullptr, XML_PARSE_NONET);
    if (!doc)
        return;
    xmlChar *out = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &out, &size);
    QFile written(target);
    if (written.open(QIODevice::WriteOnly))
        written.write(reinterpret_cast<const char *>(out), size);
    // The dump buffer was allocated by libxml2 and belongs to the caller, apart from the document,
    // so each needs its own release.
    xmlFree(out);
    xmlFreeDoc(doc);
}

} // namespace

// Targets keep only the file name, so inputs of the same name from different folders would write
// to the same target.
double bareParseAndWrite(const QStringList &files, const QString &outFolder, int threads)
{
    // Once before any thread parses, as libxml2 asks.
    xmlInitParser();
    QDir().mkpath(outFolder);
    const QDir out(outFolder);
    // Started after the parser is initialised and the folder made, so neither counts; setting up
    // the pool does.
    QElapsedTimer timer;
    timer.start();
    if (threads <= 1) {
        for (const QString &file : files)
            parseAndWrite(file, out.filePath(QFileInfo(file).fileName()));
    } else {
        QThreadPool pool;
        pool.setMaxThreadCount(threads);
        std::vector<int> indices(size_t(files.size()));
        std::iota(indices.begin(), indices.end(), 0);
        // Workers share files through a const reference, so files[i] reads without detaching the
        // list.
        QtConcurrent::blockingMap(&pool, indices, [&](int i) {
            parseAndWrite(files[i], out.filePath(QFileInfo(files[i]).fileName()));
        });
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace bench
