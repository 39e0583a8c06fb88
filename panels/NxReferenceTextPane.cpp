/*
 * Shows a page's reference text as a run of links, coloured by how the page's regions match it,
 * and writes a clicked word into the picked region. A change of the document queues a refresh,
 * which lays the text out again only if its words or breaks differ and otherwise recolours single
 * words from the shared alignment. Layout and colouring meet in two arrays indexed by word: its
 * start in the text document and its present look. A click becomes a command on the document,
 * whose change returns as the next refresh.
 */
#include "panels/NxReferenceTextPane.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxTextAlignment.h"
#include "panels/NxPageAlignment.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace mrk {

namespace {

// Looks of a word, by its state.
enum class Look { Open, Labelled, Differs, Next };

// Each look sets weight, underline, foreground and background, even to plain values: refresh()
// merges the format over the old one, and a property left out would survive from the word's
// previous look.
QTextCharFormat formatOf(Look look)
{
    QTextCharFormat f;
    f.setFontWeight(look == Look::Next ? QFont::Bold : QFont::Normal);
    f.setFontUnderline(look == Look::Differs);
    switch (look) {
    case Look::Open:
        f.setForeground(QColor(0x20, 0x20, 0x20));
        f.setBackground(Qt::NoBrush);
        break;
    case Look::Labelled:
        f.setForeground(QColor(0x2b, 0x5c, 0x2b));
        f.setBackground(QColor(0xdc, 0xeb, 0xd7));
        break;
    case Look::Differs:
        f.setForeground(QColor(0x9b, 0x00, 0x00));
        f.setBackground(QColor(0xf6, 0xca, 0xca));
        break;
    case Look::Next:
        f.setForeground(Qt::black);
        f.setBackground(QColor(0xff, 0xd8, 0x4d));
        break;
    }
    return f;
}

} // namespace

NxReferenceTextPane::NxReferenceTextPane(QWidget *parent)
    : QDockWidget(tr("Reference Text"), parent)
{
    setObjectName("NxReferenceTextPane");
    QWidget *inner = new QWidget(this);
    QVBoxLayout *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(4, 2, 4, 4);
    source = new QLabel(inner);
    source->setObjectName("ReferenceTextSource");
    source->setWordWrap(true);
    source->setTextFormat(Qt::PlainText);
    text = new QTextBrowser(inner);
    text->setObjectName("ReferenceTextWords");
    // The browser must not follow the links itself; it still reports them through anchorClicked.
    text->setOpenLinks(false);
    text->setOpenExternalLinks(false);
    text->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Keys arrive at the browser but mouse events at its viewport, so the filter watches both.
    text->installEventFilter(this);
    text->viewport()->installEventFilter(this);
    layout->addWidget(source);
    layout->addWidget(text, 1);
    setWidget(inner);
    connect(text, &QTextBrowser::anchorClicked, this, &NxReferenceTextPane::linkActivated);
    refresh();
}

void NxReferenceTextPane::setDocument(NxPageDocument *document)
{
    if (doc)
        disconnect(doc, nullptr, this, nullptr);
    doc = document;
    if (doc)
        connect(doc, &NxPageDocument::changed, this, &NxReferenceTextPane::scheduleRefresh);
    // A new page starts at its top; refresh() may then scroll on to the next word.
    text->verticalScrollBar()->setValue(0);
    refresh();
}

void NxReferenceTextPane::scheduleRefresh()
{
    // Many changes of one edit come in a row; the text is laid out once.
    if (refreshPending)
        return;
    // Cleared by refresh(), so three changes before the timer fires cost one refresh.
    refreshPending = true;
    QTimer::singleShot(0, this, &NxReferenceTextPane::refresh);
}

void NxReferenceTextPane::refresh()
{
    refreshPending = false;
    // A hidden pane does no layout or alignment; the flag makes setVisible() catch up.
    staleWhileHidden = isHidden();
    if (staleWhileHidden)
        return;
    if (!doc) {
        source->setText(tr("Source: none"));
        layOut(NxPageText());
        next = -1;
        return;
    }
    const NxPageText &page = doc->referenceText();
    QString label = tr("Source: %1").arg(page.shownLabel());
    if (!page.problem.isEmpty())
        label += QLatin1Char('\n') + page.problem;
    source->setText(label);
    if (!page.hasText()) {
        layOut(NxPageText());
        next = -1;
        return;
    }
    // Laid out once per text; an edit of the page changes the looks of the
    // few words whose state it changed.
    if (page.words != shownWordList || page.breaks != shownBreaks)
        layOut(page);

    const NxTextAlignment &alignment = NxPageAlignment::of(*doc);
    const QVector<NxTextAlignment::WordState> &states = alignment.wordStates();
    // May lie beyond the words laid out, hence the range check before scrolling.
    next = alignment.nextWord();
    QTextCursor cursor(text->document());
    cursor.beginEditBlock();
    for (int w = 0; w < shownCount; ++w) {
        quint8 look = quint8(Look::Open);
        // The next word's look wins over its state in the alignment.
        if (w == next)
            look = quint8(Look::Next);
        else if (states.value(w) == NxTextAlignment::WordState::Differs)
            look = quint8(Look::Differs);
        else if (states.value(w) == NxTextAlignment::WordState::Labelled)
            look = quint8(Look::Labelled);
        // When word 4 turns from next to labelled and word 5 becomes next, just these two are
        // formatted.
        if (looks[w] == look)
            continue;
        looks[w] = look;
        cursor.setPosition(starts[w]);
        cursor.setPosition(starts[w] + int(page.words[w].size()), QTextCursor::KeepAnchor);
        // Merging keeps the anchor that layOut() gave the word; replacing the format would remove
        // the link.
        cursor.mergeCharFormat(formatOf(Look(look)));
    }
    cursor.endEditBlock();
    if (next >= 0 && next < shownCount) {
        // The word to copy next stays in sight as the page is labelled.
        const QRect r = wordRect(next);
        if (!text->viewport()->rect().contains(r)) {
            QTextCursor at(text->document());
            at.setPosition(starts[next]);
            // Compared afterwards to tell whether the view moved down.
            const int keep = text->verticalScrollBar()->value();
            text->setTextCursor(at);
            text->ensureCursorVisible();
            // Leaves a line of what came before above it.
            if (text->verticalScrollBar()->value() > keep)
                text->verticalScrollBar()->setValue(text->verticalScrollBar()->value() + r.height());
        }
    }
}

void NxReferenceTextPane::setVisible(bool visible)
{
    // The base call comes first: refresh() would otherwise still find the pane hidden and only
    // mark it stale again.
    QDockWidget::setVisible(visible);
    if (visible && staleWhileHidden)
        refresh();
}

// Rebuilds the whole text and remembers the words and breaks it was made from, which refresh()
// compares. An empty page text clears the pane.
void NxReferenceTextPane::layOut(const NxPageText &page)
{
    shownWordList = page.words;
    shownBreaks = page.breaks;
    shownCount = std::min(int(page.words.size()), shownWords);
    starts.resize(shownCount);
    // Must agree with the format the words are inserted in, since refresh() skips words whose
    // recorded look already fits.
    looks.fill(quint8(Look::Open), shownCount);
    QTextDocument *document = text->document();
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    const QTextCharFormat plain = formatOf(Look::Open);
    QTextCharFormat word = plain;
    for (int w = 0; w < shownCount; ++w) {
        word.setAnchor(true);
        word.setAnchorHref(QStringLiteral("#w%1").arg(w));
        word.setAnchorNames({QStringLiteral("w%1").arg(w)});
        // Positions count separators too: after "ab" at 0 the next word starts at 3 behind a space
        // or line end, and at 4 behind a blank line.
        starts[w] = cursor.position();
        cursor.insertText(page.words[w], word);
        // A word without a stored break is followed by a space.
        const quint8 after = w < page.breaks.size() ? page.breaks[w] : quint8(NxPageText::Space);
        if (after == NxPageText::BlankLine) {
            cursor.insertBlock();
            cursor.insertBlock();
        } else if (after == NxPageText::LineEnd) {
            cursor.insertBlock();
        } else {
            cursor.insertText(QStringLiteral(" "), plain);
        }
    }
    if (shownCount < page.words.size())
        cursor.insertText(tr(" ... and %1 more words").arg(page.words.size() - shownCount), plain);
    cursor.endEditBlock();
}

// The rectangle is in viewport coordinates, so it holds only for the present scroll position. A
// word whose end falls on a later line, say start at x 40 and end at 12, gets a sliver from 40 to
// 41 on its first line.
QRect NxReferenceTextPane::wordRect(int word) const
{
    if (word < 0 || word >= shownCount)
        return QRect();
    QTextCursor c(text->document());
    c.setPosition(starts[word]);
    const QRect start = text->cursorRect(c);
    c.setPosition(starts[word] + int(shownWordList[word].size()));
    const QRect end = text->cursorRect(c);
    return QRect(start.topLeft(), QPoint(std::max(end.left(), start.left() + 1), start.bottom()));
}

void NxReferenceTextPane::linkActivated(const QUrl &url)
{
    const QString fragment = url.fragment();
    bool ok = false;
    // "w12" gives 12; "w" or "wx" leaves ok false and is ignored.
    const int word = fragment.startsWith(QLatin1Char('w')) ? fragment.mid(1).toInt(&ok) : -1;
    if (ok)
        takeWord(word);
}

void NxReferenceTextPane::takeWord(int word)
{
    // Checked against the document's words, not the shown ones: the text may have changed while a
    // refresh is still queued.
    if (!doc || word < 0 || word >= doc->referenceText().words.size())
        return;
    const NxTextAlignment &alignment = NxPageAlignment::of(*doc);
    const int picked = doc->selectedIndex();
    // With no region picked, the click picks the region that carries the word, if there is one,
    // and edits nothing.
    if (picked < 0) {
        const int region = alignment.regionOfWord(word);
        if (region >= 0)
            emit regionPickedSignal(region);
        emit choiceMadeSignal();
        return;
    }
    // A split word gives the first of its parts no region carries yet.
    const QVector<NxTextAlignment::Part> &parts = alignment.parts();
    QString given;
    // For a word split into "Ham" and "burg", with "Ham" on another region, the first pass
    // remembers "Ham" and the second finds "burg" free and stops. If other regions carry both,
    // "Ham" stays the answer. A part the picked region already has counts as free for it.
    for (int p = 0; p < parts.size(); ++p) {
        if (parts[p].word != word)
            continue;
        if (given.isEmpty())
            given = parts[p].text;
        const int owner = alignment.regionOfPart(p);
        if (owner < 0 || owner == picked) {
            given = parts[p].text;
            break;
        }
    }
    // An unchanged text pushes no command, so undo gets no empty step.
    if (!given.isEmpty() && QString::fromStdString(doc->region(picked).text) != given) {
        NxGtRegion after = doc->region(picked);
        after.text = given.toStdString();
        // The push can make the shared alignment drop its result, so neither alignment nor parts
        // may be read after it.
        doc->push(NxPageCommand::changeRegion(doc, picked, after, tr("Transcription")));
    }
    emit choiceMadeSignal();
}

bool NxReferenceTextPane::eventFilter(QObject *object, QEvent *event)
{
    // A click beside the words leaves the keys with the page, as the other
    // panels do; only F6 brings them here to go from word to word.
    if (object == text->viewport() && event->type() == QEvent::MouseButtonRelease
        && text->anchorAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isEmpty())
        emit choiceMadeSignal();
    if (object == text && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        emit choiceMadeSignal();
        return true;
    }
    // The mouse release also goes on from here, so the browser still handles it.
    return QDockWidget::eventFilter(object, event);
}

} // namespace mrk
