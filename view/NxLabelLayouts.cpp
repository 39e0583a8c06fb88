#include "view/NxLabelLayouts.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <climits>
#include <cmath>

namespace mrk {

namespace {

// The width QStaticText gives a text without a width of its own: no line ever breaks.
constexpr qreal unlimitedWidth = INT_MAX / 256;

QTextOption labelOption()
{
    // Design metrics: the glyphs keep their places relative to each other
    // under every zoom, as the label grows with the page.
    QTextOption option(Qt::AlignLeft);
    option.setUseDesignMetrics(true);
    return option;
}

// Characters laid out together at most, well below the length at which a
// layout would cut a run of text in two; a word's glyphs are looked up
// through all of its line.
constexpr int chunkChars = 120;

// Past this many the labels are forgotten at the next trim: some 200 bytes each.
constexpr int manyLabels = 60000;

} // namespace

QFont NxLabelLayouts::fontOf(int pointSize)
{
    QFont font("Segoe UI");
    font.setPointSize(pointSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

int NxLabelLayouts::fontIndex(const QRawFont &font, std::vector<QRawFont> &fonts)
{
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] == font)
            return int(i);
    }
    fonts.push_back(font);
    return int(fonts.size()) - 1;
}

void NxLabelLayouts::takeRuns(const QList<QGlyphRun> &glyphRuns, Label &label, std::vector<QRawFont> &fonts)
{
    for (const QGlyphRun &glyphRun : glyphRuns) {
        const QList<quint32> glyphs = glyphRun.glyphIndexes();
        const QList<QPointF> positions = glyphRun.positions();
        if (glyphs.isEmpty() || glyphs.size() != positions.size())
            continue;
        Run run;
        run.font = fontIndex(glyphRun.rawFont(), fonts);
        run.glyphs.assign(glyphs.begin(), glyphs.end());
        run.positions.assign(positions.begin(), positions.end());
        label.runs.push_back(std::move(run));
    }
}

NxLabelLayouts::Label NxLabelLayouts::layOutAlone(const QString &text, int pointSize, std::vector<QRawFont> &fonts)
{
    // As QStaticText lays out plain text: lines one under the other, each
    // with its leading, the size that of the layout's box.
    QTextLayout layout;
    layout.setText(text);
    layout.setFont(fontOf(pointSize));
    layout.setTextOption(labelOption());
    layout.setCacheEnabled(true);
    qreal height = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(unlimitedWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    layout.endLayout();
    Label label;
    label.size = layout.boundingRect().size();
    takeRuns(layout.glyphRuns(), label, fonts);
    return label;
}

bool NxLabelLayouts::sharesLayout(const QString &text)
{
    // Words shaped together with spaces between them come out as each does
    // alone (the one difference, a last letter's kerning with the space
    // after it, is taken out) unless: a right to left letter orders the
    // whole text, a digit or mark takes the script of the words around it,
    // a mark is placed on the letter before it, or something depends on
    // where a line ends (a soft hyphen, a tab, a separator).
    bool latin = false;
    for (const QChar c : text) {
        if (c.isSurrogate())
            return false;
        switch (c.direction()) {
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
        case QChar::DirON:
            break;
        case QChar::DirWS:
            if (c != QLatin1Char(' '))
                return false;
            break;
        default:
            return false;
        }
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return false;
        switch (c.script()) {
        case QChar::Script_Latin:
            latin = true;
            break;
        case QChar::Script_Common:
            break;
        default:
            return false;
        }
    }
    // A space at the end is not part of a label's width.
    return latin && !text.endsWith(QLatin1Char(' '));
}

void NxLabelLayouts::layOut(const std::vector<QString> &texts, int pointSize)
{
    std::vector<const QString *> shared;
    for (const QString &text : texts) {
        const QPair<QString, int> key(text, pointSize);
        if (labels.contains(key))
            continue;
        if (!sharesLayout(text)) {
            labels.insert(key, layOutAlone(text, pointSize, fonts));
            continue;
        }
        // Placeholder: a text twice in texts is laid out once.
        labels.insert(key, Label());
        shared.push_back(&text);
    }
    const QFont font = fontOf(pointSize);
    for (size_t from = 0; from < shared.size();) {
        // A few dozen words a layout: a layout's fixed cost is spread over
        // them, and a line's glyphs are looked up within its layout only.
        size_t to = from;
        int chars = 0;
        while (to < shared.size() && (to == from || chars + shared[to]->size() < chunkChars)) {
            chars += int(shared[to]->size()) + 1;
            ++to;
        }
        layOutShared(shared.data() + from, int(to - from), pointSize, font);
        from = to;
    }
}

void NxLabelLayouts::layOutShared(const QString *const *words, int count, int pointSize, const QFont &font)
{
    // The first word alone gives the height and font every word of one run
    // of that font has alone.
    Label &first = labels[qMakePair(*words[0], pointSize)];
    first = layOutAlone(*words[0], pointSize, fonts);
    if (count == 1)
        return;
    const int primary = first.runs.size() == 1 ? first.runs.front().font : -1;

    // The others one after the other with a space between them on one line,
    // shaped together.
    QString joined;
    std::vector<int> starts(static_cast<size_t>(count));
    for (int k = 1; k < count; ++k) {
        starts[size_t(k)] = int(joined.size());
        joined += *words[k];
        joined += QLatin1Char(' ');
    }
    QTextLayout layout;
    layout.setText(joined);
    layout.setFont(font);
    layout.setTextOption(labelOption());
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(unlimitedWidth);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    const bool oneLine = line.isValid() && layout.lineCount() == 1 && line.textLength() == joined.size();
    for (int k = 1; k < count; ++k) {
        const QString &word = *words[k];
        Label &label = labels[qMakePair(word, pointSize)];
        const int start = starts[size_t(k)];
        const QList<QGlyphRun> glyphRuns =
                oneLine && primary >= 0 ? line.glyphRuns(start, int(word.size())) : QList<QGlyphRun>();
        // Another font in the word (a letter the first font lacks): alone.
        if (glyphRuns.size() != 1 || glyphRuns.first().glyphIndexes().isEmpty()
            || !(glyphRuns.first().rawFont() == fonts[size_t(primary)])) {
            label = layOutAlone(word, pointSize, fonts);
            continue;
        }
        const QList<quint32> glyphs = glyphRuns.first().glyphIndexes();
        const QList<QPointF> positions = glyphRuns.first().positions();
        // Where the word begins on the line; its glyphs' places from there
        // are sums of the same advances as alone, in the same fixed point.
        const QPointF origin(line.cursorToX(start), 0);
        // The width a text has alone differs from its width here by the last
        // letter's kerning with the space after it and by what that letter
        // reaches beyond its advance (f, V): within a fraction of the em.
        // Where that matters, near the edge of its box, a label is laid out
        // alone (exact()).
        const quint32 last = glyphs.last();
        QPointF advance;
        const QRawFont &rawFont = fonts[size_t(primary)];
        if (!rawFont.advancesForGlyphIndexes(&last, &advance, 1, QRawFont::UseDesignMetrics)) {
            label = layOutAlone(word, pointSize, fonts);
            continue;
        }
        Run run;
        run.font = primary;
        run.glyphs.assign(glyphs.begin(), glyphs.end());
        run.positions.reserve(size_t(positions.size()));
        for (const QPointF &p : positions)
            run.positions.push_back(p - origin);
        label.size = QSizeF(run.positions.back().x() + advance.x(), first.size.height());
        label.widthMargin = rawFont.pixelSize() / 2 + 1;
        label.runs.push_back(std::move(run));
    }
}

const NxLabelLayouts::Label *NxLabelLayouts::exact(const QString &text, int pointSize)
{
    const auto it = labels.find(qMakePair(text, pointSize));
    if (it == labels.end())
        return nullptr;
    if (it.value().widthMargin > 0)
        it.value() = layOutAlone(text, pointSize, fonts);
    return &it.value();
}

const NxLabelLayouts::Label *NxLabelLayouts::find(const QString &text, int pointSize) const
{
    const auto it = labels.constFind(qMakePair(text, pointSize));
    return it == labels.constEnd() ? nullptr : &it.value();
}

void NxLabelLayouts::queue(const Label &label, const QPointF &topLeft)
{
    if (queuedGlyphs.size() < fonts.size()) {
        queuedGlyphs.resize(fonts.size());
        queuedPositions.resize(fonts.size());
    }
    for (const Run &run : label.runs) {
        std::vector<quint32> &glyphs = queuedGlyphs[size_t(run.font)];
        std::vector<QPointF> &positions = queuedPositions[size_t(run.font)];
        glyphs.insert(glyphs.end(), run.glyphs.begin(), run.glyphs.end());
        // The sum drawGlyphRun would form for the label drawn at topLeft.
        for (const QPointF &p : run.positions)
            positions.push_back(topLeft + p);
    }
}

void NxLabelLayouts::draw(QPainter *painter)
{
    for (size_t f = 0; f < queuedGlyphs.size(); ++f) {
        std::vector<quint32> &glyphs = queuedGlyphs[f];
        std::vector<QPointF> &positions = queuedPositions[f];
        if (!glyphs.empty()) {
            QGlyphRun run;
            run.setRawFont(fonts[f]);
            run.setRawData(glyphs.data(), positions.data(), int(glyphs.size()));
            painter->drawGlyphRun(QPointF(0, 0), run);
        }
        glyphs.clear();
        positions.clear();
    }
}

void NxLabelLayouts::drawOne(QPainter *painter, const Label &label, const QPointF &topLeft) const
{
    for (const Run &run : label.runs) {
        QGlyphRun glyphRun;
        glyphRun.setRawFont(fonts[size_t(run.font)]);
        glyphRun.setRawData(run.glyphs.data(), run.positions.data(), int(run.glyphs.size()));
        painter->drawGlyphRun(topLeft, glyphRun);
    }
}

void NxLabelLayouts::trim()
{
    if (labels.size() <= manyLabels)
        return;
    labels.clear();
    fonts.clear();
    queuedGlyphs.clear();
    queuedPositions.clear();
}

} // namespace mrk
