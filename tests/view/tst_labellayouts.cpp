/*
 * Lays out a text in one batch with other words and checks that the result matches a layout of
 * that text alone: the same glyph runs and positions, the same height, and a width within the
 * margin the label reports. A second check goes on to pixels, passing a label through layOut,
 * find, queue and draw in that order and comparing the image with QStaticText's.
 */
#include "TestSupport.h"

#include "view/NxLabelLayouts.h"

#include <QPainter>
#include <QStaticText>
#include <QTest>
#include <QTextOption>

#include <vector>

using namespace mrk;

// The labels of many words are laid out together; each must come out as a
// layout of its own would make it, whatever words surround it.
class TestLabelLayouts : public QObject
{
    Q_OBJECT

private:
    static std::vector<QString> neighbours()
    {
        // Words that kern with what follows them (f, V, T), ligatures, marks
        // and punctuation around the word tested.
        return {"Wolf", "AVATAR", "office", "fly", "e.g.", "(a)", "1999", "T.", "x y", "\"Quote\"", "L'Ynn"};
    }

private slots:
    void sameAsAlone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pointSize");
        // Beyond plain words: right-to-left and mixed-direction text, a line separator, a trailing
        // space, a soft hyphen, a tab, and an accent both combining and precomposed.
        const QStringList words = {"Wolf", "office", "AVATAR", "e.g.", "1999", "(a)", "x y", "f", "ſtraße", "Müller",
                                   "naïve", "λόγος", "שלום", "مرحبا", "abc\u05d0", "line\u2028two", "trail ",
                                   "soft\u00adhyphen", "tab\tstop", "e\u0301t\u00e9"};
        for (const QString &w : words) {
            for (int size : {9, 2})
                QTest::newRow(qPrintable(QString("%1 at %2 pt").arg(w).arg(size))) << w << size;
        }
    }

    void sameAsAlone()
    {
        QFETCH(QString, text);
        QFETCH(int, pointSize);
        NxLabelLayouts layouts;
        std::vector<QString> texts = neighbours();
        // Index 3 puts the text between "office" and "fly", so it has neighbours on both sides. A
        // row such as "Wolf" is then in the batch twice, and find must still return a label for
        // it.
        texts.insert(texts.begin() + 3, text);
        layouts.layOut(texts, pointSize);
        std::vector<QRawFont> fonts;
        const NxLabelLayouts::Label alone = NxLabelLayouts::layOutAlone(text, pointSize, fonts);
        const NxLabelLayouts::Label *shared = layouts.find(text, pointSize);
        QVERIFY(shared);
        // A mismatch returns here, which keeps the loop below from indexing past the end of
        // shared->runs.
        QCOMPARE(shared->runs.size(), alone.runs.size());
        for (size_t r = 0; r < alone.runs.size(); ++r) {
            QCOMPARE(shared->runs[r].glyphs, alone.runs[r].glyphs);
            QCOMPARE(shared->runs[r].positions, alone.runs[r].positions);
        }
        QCOMPARE(shared->size.height(), alone.size.height());
        QVERIFY2(qAbs(shared->size.width() - alone.size.width()) <= shared->widthMargin,
                 qPrintable(QString("width %1, alone %2").arg(shared->size.width()).arg(alone.size.width())));
        // Where find may be off by its margin, exact must give the lone size with a margin of 0.
        const NxLabelLayouts::Label *exact = layouts.exact(text, pointSize);
        QVERIFY(exact);
        QCOMPARE(exact->size, alone.size);
        QCOMPARE(exact->widthMargin, 0.0);
    }

    void drawsAsStaticText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("word") << QString("Wolfgang");
        QTest::newRow("accents") << QString("Müller naïve");
        QTest::newRow("right to left") << QString("שלום");
    }

    void drawsAsStaticText()
    {
        // Unscaled, the glyphs land on the pixels QStaticText puts them on.
        QFETCH(QString, text);
        const QFont font = NxLabelLayouts::fontOf(9);
        QImage expected(300, 60, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        // The copy shares its pixels until the first painter writes to expected, which detaches
        // it, so drawn stays white.
        QImage drawn = expected;
        {
            QPainter p(&expected);
            p.setPen(Qt::black);
            QTextOption option(Qt::AlignLeft);
            option.setUseDesignMetrics(true);
            QStaticText st(text);
            st.setTextFormat(Qt::PlainText);
            st.setTextOption(option);
            st.prepare(QTransform(), font);
            p.drawStaticText(QPointF(10.25, 20), st);
        }
        {
            QPainter p(&drawn);
            p.setPen(Qt::black);
            NxLabelLayouts layouts;
            layouts.layOut({text}, 9);
            // The fractional x, 10.25, is the same as for the static text, so placement between
            // whole pixels is compared too.
            layouts.queue(*layouts.find(text, 9), QPointF(10.25, 20));
            layouts.draw(&p);
        }
        QCOMPARE(drawn, expected);
    }
};

GLYPHMARK_TEST_MAIN(TestLabelLayouts)
#include "tst_labellayouts.moc"
