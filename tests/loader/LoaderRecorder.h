#pragma once

// Records what a loader reports, the way the view receives it: the recorder
// lives in the test's thread, so signals from the loader thread arrive queued
// and signals from the test's thread arrive at once.

#include "loader/NxImage.h"

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QString>

struct InfoNote {
    QString msg;
    int time;
};

class LoaderRecorder : public QObject {
public:
    explicit LoaderRecorder(mrk::NxImageLoader* loader)
    {
        using L = mrk::NxImageLoader;
        connect(loader, &L::updateImageSignal, this, [this](const QImage& img) { images << img; });
        connect(loader, &L::updateTitleSignal, this,
                [this](const QString& title, const QString& attr) { titles << title + attr; });
        connect(loader, &L::updateInfoSignal, this,
                [this](const QString& msg, int time, int) { infos << InfoNote{msg, time}; });
        connect(loader, &L::newErrorDialog, this,
                [this](const QString& msg, const QString& title) { errors << title + ": " + msg; });
    }

    bool hasInfo(const QString& msg) const
    {
        for (const InfoNote& note : infos)
            if (note.msg == msg)
                return true;
        return false;
    }

    int countInfo(const QString& msg, int time) const
    {
        int n = 0;
        for (const InfoNote& note : infos)
            n += (note.msg == msg && note.time == time) ? 1 : 0;
        return n;
    }

    void clear()
    {
        images.clear();
        titles.clear();
        infos.clear();
        errors.clear();
    }

    QList<QImage> images;
    QList<QString> titles;
    QList<InfoNote> infos;
    QList<QString> errors;
};

// Returns once the loader has answered everything asked before this call
// (in its own thread and its workers) and the answers have reached the
// test's thread.
inline void settle(mrk::NxImageLoader& loader)
{
    loader.waitForIdle();
    QCoreApplication::sendPostedEvents();
}

// A picture that shows its orientation: a red block in the top-left corner
// and a blue one in the bottom-right corner on a plain background.
inline QImage markedImage(QSize size, QColor background)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(background);
    QPainter painter(&img);
    painter.fillRect(0, 0, size.width() / 4, size.height() / 4, Qt::red);
    painter.fillRect(size.width() * 3 / 4, size.height() * 3 / 4, size.width() / 4, size.height() / 4, Qt::blue);
    return img;
}
