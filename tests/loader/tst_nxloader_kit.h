#pragma once

// Shared by the ground-truth loader tests: a recorder that receives the
// loader's signals the way the view does (queued, in the test's thread) and
// owns the pages handed over, plus small file helpers.

#include "gttool/NxTrainData.h"
#include "loader/NxLoader.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace loadertest {

// What arrived, in order: "image", "title <name><info>", "info <msg>", "error <title>: <msg>", "saved <ok>".
class Recorder : public QObject {
public:
    explicit Recorder(mrk::NxLoader* loader)
    {
        using L = mrk::NxLoader;
        connect(loader, &L::updateImageXmlSignal, this, [this, loader](const QImage& img, mrk::NxGT* gt) {
            events << "image";
            images << img;
            pages.emplace_back(gt);
            namesAtImage << loader->getFileName();
        });
        connect(loader, &L::updateTitleSignal, this,
                [this](const QString& title, const QString& attr) { events << "title " + title + attr; });
        connect(loader, &L::updateInfoSignal, this,
                [this](const QString& msg, int, int) { events << "info " + msg; infos << msg; });
        connect(loader, &L::newErrorDialog, this, [this](const QString& msg, const QString& title) {
            events << "error " + title + ": " + msg;
            errors << title + ": " + msg;
        });
        // What a save has to tell the user comes with its report.
        connect(loader, &L::saveReportSignal, this, [this](const mrk::NxSaveReport& report) {
            for (const QString& note : report.notes) {
                events << "info " + note;
                infos << note;
            }
            events << QString("saved %1").arg(report.written);
            saved << report.xmlPath;
            savedOk << report.written;
        });
    }

    // Null when no image has arrived or when the last one had no page. The pointer stays valid as
    // long as the recorder, even after further loads.
    mrk::NxGT* lastPage() const { return pages.empty() ? nullptr : pages.back().get(); }

    QStringList events;
    QList<QImage> images;
    std::vector<std::unique_ptr<mrk::NxGT>> pages;
    QStringList namesAtImage;
    QStringList infos;
    QStringList errors;
    QStringList saved;
    // Same index as saved.
    QList<bool> savedOk;
};

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeImage(const QString& path, int width = 120, int height = 80)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setPen(Qt::black);
    painter.drawRect(10, 10, width - 20, height - 20);
    painter.drawText(20, 40, "Page");
    painter.end();
    return img.save(path);
}

// A file in the older layout: UTF-16 declared, Latin-1 bytes.
inline QByteArray pageXml(const QByteArray& imageName, const QByteArray& regions, const QByteArray& lines = QByteArray())
{
    // Names and content go in unescaped, as raw bytes. The size matches the defaults of
    // writeImage.
    return "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\n"
           "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2010-03-19\" pcGtsId=\"pc-x\">\n"
           "    <Metadata>\n        <Creator>Kestrelworks</Creator>\n"
           "        <Created>2012-10-05T14:03:11</Created>\n"
           "        <LastChange>2012-10-05T14:03:11</LastChange>\n    </Metadata>\n"
           "    <Page imageFilename=\"" + imageName + "\" imageHeight=\"80\" imageWidth=\"120\">\n"
           + regions + lines + "    </Page>\n</PcGts>\n";
}

// A word with an axis-parallel rectangle from (x, y) of 20 x 10 pixels.
inline QByteArray wordXml(const QByteArray& text, int x, int y, int fontType = 2)
{
    // Takes double so that one lambda serves each number; 20 is still written as 20.
    auto n = [](double v) { return QByteArray::number(v); };
    return "<AttrRegion attrType=\"1\" fontType=\"" + n(fontType) + "\" text=\"" + text + "\">"
           "<minAreaRect><Point x=\"" + n(x) + "\" y=\"" + n(y) + "\"/><Point x=\"" + n(x + 20) + "\" y=\""
           + n(y) + "\"/><Point x=\"" + n(x + 20) + "\" y=\"" + n(y + 10) + "\"/><Point x=\"" + n(x)
           + "\" y=\"" + n(y + 10) + "\"/></minAreaRect></AttrRegion>\n";
}

inline QByteArray rootXml(const QByteArray& content)
{
    // Only the words inside become regions of the loaded page; these three levels are not counted.
    return "<AttrRegion attrType=\"4\" fontType=\"0\"><AttrRegion attrType=\"3\" fontType=\"0\">"
           "<AttrRegion attrType=\"2\" fontType=\"0\">\n" + content + "</AttrRegion></AttrRegion></AttrRegion>\n";
}

} // namespace loadertest
