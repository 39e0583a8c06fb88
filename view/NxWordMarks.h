#pragma once

#include <QPointer>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

namespace mrk {

class NxPageDocument;

// Which word regions of the page on screen leave its reference text, found
// again after every edit: the painter marks them and the view's corner counts
// them ("2 words differ from the text").
class NxWordMarks
{
public:
    void setDocument(const NxPageDocument *document);
    // The page changed: the marks are found again when next asked for.
    void invalidate() { dirty = true; }

    // One flag per region of the page, in its order; true = leaves the text.
    // Empty for a page without a text.
    const std::vector<bool> &differing();
    int count();
    // "2 words differ from the text"; empty when all follow or the page has no text.
    QString note();
    // The note in the view's top right corner; rect: the view, widget pixels.
    void paintNote(QPainter *painter, const QRect &rect);
    // Where the note is drawn for a view of rect (empty without a note).
    QRect noteRect(const QRect &rect);

private:
    void refresh();

    QPointer<const NxPageDocument> doc;
    bool dirty = true;
    std::vector<bool> flags;
    int differs = 0;
};

} // namespace mrk
