#pragma once

// Pages drawn for the training tests, with their ground truth written by the
// program's own writer.

#include "gttool/NxGT.h"
#include "loader/NxGtWriter.h"
#include "loader/NxLoader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <QTest>
#include <QtMath>

#include <cmath>
#include <vector>

namespace trainingfixture {

struct Word {
    QPolygonF outline;
    QString text;
    int contentType = 1;
};

inline QPolygonF rectangle(const QRect& r)
{
    // Corners on the box's outer pixels: the box the program reads back is r.
    return QPolygonF({QPointF(r.left(), r.top()), QPointF(r.right(), r.top()), QPointF(r.right(), r.bottom()),
                      QPointF(r.left(), r.bottom())});
}

// A rectangle of width w and height h centred on c, turned by degrees.
inline QPolygonF turned(QPointF c, double w, double h, double degrees)
{
    const double a = qDegreesToRadians(degrees);
    const QPointF u(std::cos(a) * w / 2, std::sin(a) * w / 2);
    const QPointF n(-std::sin(a) * h / 2, std::cos(a) * h / 2);
    return QPolygonF({c - u - n, c + u - n, c + u + n, c - u + n});
}

// A grey page where every pixel differs from its neighbours, so that a cut
// one pixel off shows.
inline QImage noisePage(int w, int h)
{
    QImage page(w, h, QImage::Format_Grayscale8);
    quint32 state = 12345;
    for (int y = 0; y < h; ++y) {
        uchar* line = page.scanLine(y);
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = uchar(state >> 24);
        }
    }
    return page;
}

inline mrk::NxGT pageOf(const QString& imageName, QSize size, const std::vector<Word>& words,
                        const std::vector<NxLine>& lines = {})
{
    mrk::NxGT page(imageName.toStdString());
    page.imageWidth = size.width();
    page.imageHeight = size.height();
    for (const Word& w : words) {
        std::vector<NxVector> corners;
        for (const QPointF& p : w.outline)
            corners.emplace_back(float(p.x()), float(p.y()));
        mrk::NxGtRegion region(corners, w.outline.size() == 4 ? 1 : 0);
        region.contentType = w.contentType;
        region.text = w.text.toStdString();
        region.attrType = 1;
        page.regions.push_back(region);
    }
    page.textLines = lines;
    return page;
}

// Saves image as <folder>/<name> with the ground truth of words beside it.
inline void writePage(const QString& folder, const QString& name, const QImage& image, const std::vector<Word>& words,
                      const std::vector<NxLine>& lines = {})
{
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(name);
    QVERIFY(image.save(path));
    if (words.empty())
        return;
    const mrk::NxGT page = pageOf(name, image.size(), words, lines);
    mrk::NxGtWriter writer(page, mrk::NxLoader::xmlFileOf(QFileInfo(path)).absoluteFilePath());
    QVERIFY2(writer.write(), qPrintable(writer.errorText()));
}

// Another tool's PAGE page of scan.png: a line of words and a line with only its text.
const char* const pageWithTwoLines = R"(<?xml version="1.0" encoding="UTF-8"?>
<PcGts xmlns="http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15">
  <Metadata><Creator>other</Creator><Created>2020-01-01T00:00:00</Created><LastChange>2020-01-01T00:00:00</LastChange></Metadata>
  <Page imageFilename="scan.png" imageWidth="400" imageHeight="300">
    <TextRegion id="r1">
      <Coords points="10,10 390,10 390,200 10,200"/>
      <TextLine id="l1">
        <Coords points="10,10 390,10 390,40 10,40"/>
        <Baseline points="10,38 390,38"/>
        <Word id="w1"><Coords points="10,10 60,10 60,40 10,40"/><TextEquiv><Unicode>Hello</Unicode></TextEquiv></Word>
        <Word id="w2"><Coords points="70,10 160,10 160,40 70,40"/><TextEquiv><Unicode>W&amp;rld</Unicode></TextEquiv></Word>
        <TextEquiv><Unicode>Hello W&amp;rld</Unicode></TextEquiv>
      </TextLine>
      <TextLine id="l2">
        <Coords points="10,100 300,100 300,140 10,140"/>
        <TextEquiv><Unicode>only its text</Unicode></TextEquiv>
      </TextLine>
    </TextRegion>
  </Page>
</PcGts>
)";

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace trainingfixture
