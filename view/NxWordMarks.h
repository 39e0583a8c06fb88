#pragma once

#include <QPointer>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;
class QWidget;

namespace mrk {

class NxPageDocument;

// Which word regions of the page on screen leave its reference text, found
// again after every edit: the painter marks them and the view's corner counts
// them ("2 words differ from the text"). A page that has just arrived is
// painted without them first; they are found right after that paint, from the
// alignment the text pane shares (NxPageAlignment).
class NxWordMarks
{
public:
    void setDocument(const NxPageDocument *document);
    // The page changed: the marks are found again when next asked for.
    void invalidate();

    // One flag per region of the page, in its order; true = leaves the text.
    // Empty for a page without a text, and for a page just arrived whose
    // marks are still to be found. shownOn: the widget being painted, which
    // is painted again once they are found; without one (a picture of the
    // page made on purpose) they are found at once.
    const std::vector<bool> &differing(QWidget *shownOn = nullptr);
    // Whether a page just arrived still waits for its marks.
    bool waiting() const { return deferred; }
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
    // The page arrived and has not been painted yet.
    bool deferred = false;
    // A search after the paint is under way, for the page of arrival `arrivals`.
    bool scheduled = false;
    int arrivals = 0;
    std::vector<bool> flags;
    int differs = 0;
};

} // namespace mrk
