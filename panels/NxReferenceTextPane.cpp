#include "panels/NxReferenceTextPane.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxTextAlignment.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace mrk {

namespace {

// Looks of a word: open, labelled, differing, expected next.
const char openStyle[] = "color:#202020;text-decoration:none;";
const char labelledStyle[] = "color:#2b5c2b;background-color:#dcebd7;text-decoration:none;";
const char differsStyle[] = "color:#9b0000;background-color:#f6caca;text-decoration:underline;";
const char nextStyle[] = "color:#000000;background-color:#ffd84d;font-weight:bold;text-decoration:none;";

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
    text->setOpenLinks(false);
    text->setOpenExternalLinks(false);
    text->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    text->installEventFilter(this);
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
    refresh();
    text->verticalScrollBar()->setValue(0);
}

void NxReferenceTextPane::scheduleRefresh()
{
    // Many changes of one edit come in a row; the text is laid out once.
    if (refreshPending)
        return;
    refreshPending = true;
    QTimer::singleShot(0, this, &NxReferenceTextPane::refresh);
}

void NxReferenceTextPane::refresh()
{
    refreshPending = false;
    shownCount = 0;
    next = -1;
    if (!doc) {
        source->setText(tr("Source: none"));
        text->clear();
        return;
    }
    const NxPageText &page = doc->referenceText();
    QString label = tr("Source: %1").arg(page.shownLabel());
    if (!page.problem.isEmpty())
        label += QLatin1Char('\n') + page.problem;
    source->setText(label);
    if (!page.hasText()) {
        text->clear();
        return;
    }

    const NxTextAlignment alignment = NxTextAlignment::align(page.words, doc->page().regions);
    const QVector<NxTextAlignment::WordState> &states = alignment.wordStates();
    next = alignment.nextWord();
    const int shown = std::min(int(page.words.size()), shownWords);
    QString html;
    html.reserve(shown * 80);
    html += QStringLiteral("<html><body style=\"line-height:130%\">");
    for (int w = 0; w < shown; ++w) {
        const char *style = openStyle;
        if (w == next)
            style = nextStyle;
        else if (states.value(w) == NxTextAlignment::WordState::Differs)
            style = differsStyle;
        else if (states.value(w) == NxTextAlignment::WordState::Labelled)
            style = labelledStyle;
        const QString word = page.words[w];
        html += QStringLiteral("<a name=\"w%1\" href=\"#w%1\" style=\"%2\">").arg(w).arg(QLatin1String(style))
                + word.toHtmlEscaped() + QStringLiteral("</a>");
        const quint8 after = w < page.breaks.size() ? page.breaks[w] : quint8(NxPageText::Space);
        if (after == NxPageText::BlankLine) {
            html += QStringLiteral("</p><p>");
        } else if (after == NxPageText::LineEnd) {
            html += QStringLiteral("<br/>");
        } else {
            html += QLatin1Char(' ');
        }
    }
    if (shown < page.words.size())
        html += tr(" ... and %1 more words").arg(page.words.size() - shown);
    html += QStringLiteral("</body></html>");
    shownCount = shown;
    const int scroll = text->verticalScrollBar()->value();
    text->setHtml(html);
    text->verticalScrollBar()->setValue(scroll);
    if (next >= 0 && next < shown) {
        // The word to copy next stays in sight as the page is labelled.
        const QRect r = wordRect(next);
        const QRect view = text->viewport()->rect();
        if (!view.contains(r))
            text->scrollToAnchor(QStringLiteral("w%1").arg(next));
    }
}

QRect NxReferenceTextPane::wordRect(int word) const
{
    if (word < 0 || word >= shownCount || !doc)
        return QRect();
    QTextDocument *document = text->document();
    const QString name = QStringLiteral("w%1").arg(word);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().anchorNames().contains(name))
                continue;
            QTextCursor c(document);
            c.setPosition(f.position());
            const QRect start = text->cursorRect(c);
            c.setPosition(f.position() + f.length());
            const QRect end = text->cursorRect(c);
            return QRect(start.topLeft(), QPoint(std::max(end.left(), start.left() + 1), start.bottom()));
        }
    }
    return QRect();
}

void NxReferenceTextPane::linkActivated(const QUrl &url)
{
    const QString fragment = url.fragment();
    bool ok = false;
    const int word = fragment.startsWith(QLatin1Char('w')) ? fragment.mid(1).toInt(&ok) : -1;
    if (ok)
        takeWord(word);
}

void NxReferenceTextPane::takeWord(int word)
{
    if (!doc || word < 0 || word >= doc->referenceText().words.size())
        return;
    const NxTextAlignment alignment = NxTextAlignment::align(doc->referenceText().words, doc->page().regions);
    const int picked = doc->selectedIndex();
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
    if (!given.isEmpty() && QString::fromStdString(doc->region(picked).text) != given) {
        NxGtRegion after = doc->region(picked);
        after.text = given.toStdString();
        doc->push(NxPageCommand::changeRegion(doc, picked, after, tr("Transcription")));
    }
    emit choiceMadeSignal();
}

bool NxReferenceTextPane::eventFilter(QObject *object, QEvent *event)
{
    if (object == text && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        emit choiceMadeSignal();
        return true;
    }
    return QDockWidget::eventFilter(object, event);
}

} // namespace mrk
