#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// A page drawn from a text as a scan of it would look, with the box of every
// word known from the drawing.
struct ProposePage {
    struct Word {
        QRectF box;   // ink bounds, image pixels
        QString text; // as its region reads ("exam-" and "ple" for a word split across lines)
    };

    QImage image;
    QList<Word> words;

    struct Style {
        QString family;
        int pixelSize = 40;
        bool handwriting = false; // each word a little off the line, turned and sized apart
        double degrees = 0;       // the whole page turned
        int noise = 0;            // standard deviation of the grain, grey levels
        bool unevenLight = false; // paper darkening towards one corner
        int seed = 1;
    };

    // words: the text word by word; a word that does not fit at a line end
    // and is long enough is split across lines now and then.
    static ProposePage draw(const QStringList& words, const Style& style);
};
