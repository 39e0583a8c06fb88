#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVector>

class QLabel;
class QTextBrowser;
class QUrl;

namespace mrk {

class NxPageDocument;
struct NxPageText;

// The page's reference text beside the page: where it comes from, its words
// flowing as in the file, the words the page's regions already carry marked,
// words the regions leave marked otherwise, and the word the next drawn box
// is offered highlighted. A word clicked (or reached with Tab and taken with
// Return) goes to the picked region as one undoable step; with nothing picked
// the region labelled with it is picked.
class NxReferenceTextPane : public QDockWidget
{
    Q_OBJECT

public:
    explicit NxReferenceTextPane(QWidget *parent = nullptr);

    void setDocument(NxPageDocument *document);

    QTextBrowser *textView() const { return text; }
    QLabel *sourceLabel() const { return source; }
    // Where word `word` of the text is shown, in the text view's viewport
    // pixels; empty when it is not shown.
    QRect wordRect(int word) const;
    // The word highlighted as the next one; -1 = none.
    int nextWord() const { return next; }

    // Words shown at most: a text of many thousand words would take seconds
    // to lay out on every change.
    static constexpr int shownWords = 20000;

    // Gives word `word` to the picked region, or picks the region labelled
    // with it when none is picked.
    void takeWord(int word);

    // A closed pane lays out no text (a long one takes tens of milliseconds
    // on every page); it catches up when it is opened.
    void setVisible(bool visible) override;

signals:
    // Pick region index (the one labelled with the word taken).
    void regionPickedSignal(int index);
    // A word was taken: the keys may go back to the page.
    void choiceMadeSignal();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();
    // Puts the words of page into the view, all in the plain look.
    void layOut(const NxPageText &page);
    void linkActivated(const QUrl &url);

    QPointer<NxPageDocument> doc;
    QLabel *source;
    QTextBrowser *text;
    bool refreshPending = false;
    // Changes came while the pane was closed.
    bool staleWhileHidden = false;
    int next = -1;
    // The text laid out in the view, and how many of its words.
    QStringList shownWordList;
    QVector<quint8> shownBreaks;
    int shownCount = 0;
    // Where each word laid out starts in the view's document, and its look.
    QVector<int> starts;
    QVector<quint8> looks;
};

} // namespace mrk
