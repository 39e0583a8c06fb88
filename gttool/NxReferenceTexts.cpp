/*
 * Holds the built-in reference texts in two forms: a constant table of fragments, and one shared
 * working string per text that may be replaced or rewritten. The working strings start as the
 * fragments joined by spaces, and words are split from them on each request. A page's file name
 * selects its text, and the word splits found in that page's regions can be written back into the
 * working string. A read-write lock guards the working strings, so these functions may be called
 * from several threads.
 */
#include "gttool/NxReferenceTexts.h"

#include "gttool/NxGT.h"
#include "gttool/NxTextAlignment.h"
#include "nxcore/NxDebugStream.h"

#include <QReadWriteLock>

#include <array>

namespace mrk {

namespace {

// Passages stripped of punctuation. Fragments are joined with single spaces.
const std::array<QStringList, referenceTextCount>& fragments()
{
    // The position in the array is the text's number, so entries must not be reordered, and the
    // empty one holds its place. Non-ASCII letters are spelled as UTF-8 bytes. A hex escape takes
    // in every hex digit after it, which is why one "c" that follows such a byte is written as
    // \x63.
    static const std::array<QStringList, referenceTextCount> all = {{
        // 0: a world of plane figures (1884)
        {
            QStringLiteral("I call our world Flatland not because we call it so but to make its nature clearer to you"),
            QStringLiteral("who are privileged to live in Space Imagine a vast sheet of paper on which"),
            QStringLiteral("straight Lines Triangles Squares Pentagons Hexagons and other figures instead of remaining fixed"),
            QStringLiteral("in their places move about on or in the surface but without the power of rising above"),
            QStringLiteral("or sinking below it like shadows only hard and with luminous edges and you will then"),
            QStringLiteral("have a pretty correct notion of my country and countrymen"),
        },
        // 1: a captain's report of a battle
        {
            QStringLiteral("For brave Macbeth well he deserves that name"),
            QStringLiteral("Disdaining fortune with his brandish'd steel"),
            QStringLiteral("Which smoked with bloody execution"),
            QStringLiteral("Like valour's minion carved out his passage"),
            QStringLiteral("Till he faced the slave"),
            QStringLiteral("Which ne'er shook hands nor bade farewell to him"),
            QStringLiteral("And fix'd his head upon our battlements"),
        },
        // 2: an early computer, with two German words
        {
            QStringLiteral("The Z3 was an electromechanical computer designed by Konrad Zuse and completed in Berlin in 1941"),
            QString::fromUtf8("It was the first working programmable and fully automatic digital computer Unlike a later "
                              "R\xc3\xb6hrenger\xc3\xa4t it used 2600 relays"),
            QString::fromUtf8("and it calculated with binary floating point numbers of 22 bits Programs were read from "
                              "punched film and the machine was used for studies of Fl\xc3\xbcgelflattern"),
            QStringLiteral("The original was destroyed in an air raid on Berlin in 1943"),
        },
        // 3: variation under domestication (1859)
        {
            QStringLiteral("When we look to the individuals of the same variety or sub-variety of our older cultivated plants and animals"),
            QStringLiteral("one of the first points which strikes us is that they generally differ much more from each other"),
            QStringLiteral("than do the individuals of any one species or variety in a state of nature"),
        },
        // 4: empty
        {},
        // 5: from the opening monologue of a German tragedy (1808)
        {
            QString::fromUtf8("Daf\xc3\xbcr ist mir auch alle Freud entrissen"),
            QStringLiteral("Bilde mir nicht ein was Rechts zu wissen"),
            QString::fromUtf8("Bilde mir nicht ein ich k\xc3\xb6nnte was lehren"),
            QStringLiteral("Die Menschen zu bessern"),
            QStringLiteral("und zu bekehren"),
            QStringLiteral("Auch hab ich weder Gut noch Geld"),
            QStringLiteral("Noch Ehr und Herrlichkeit der Welt"),
            QString::fromUtf8("Es m\xc3\xb6\x63hte kein Hund so l\xc3\xa4nger leben"),
        },
        // 6: a dialogue from a children's novel (1865)
        {
            QStringLiteral("Would you tell me please which way I ought to go from here That depends a good deal on where "
                           "you want to get to said the Cat"),
            QStringLiteral("I don't much care where said Alice Then it doesn't matter which way you go said the Cat so "
                           "long as I get somewhere Alice added"),
            QStringLiteral("as an explanation you're sure to do that said the Cat"),
        },
        // 7: the end of a tale of a collapsing house (1839)
        {
            QStringLiteral("From that chamber and from that mansion I fled aghast The storm was abroad in all its wrath"),
            QStringLiteral("as I found myself crossing the old causeway Suddenly there shot along the path a wild light"),
            QStringLiteral("and I turned to see whence a gleam so unusual could have issued for the vast house and its shadows"),
            QStringLiteral("were alone behind me The radiance was that of the full setting and blood-red moon which now shone"),
        },
    }};
    return all;
}

// Indexes without a check, so the number must already be in range.
QString builtText(int number)
{
    return fragments()[size_t(number)].join(QLatin1Char(' '));
}

// The working texts and their lock; hold the lock for any access to texts once the object is
// built.
struct SharedTexts
{
    QReadWriteLock lock;
    std::array<QString, referenceTextCount> texts;

    // Fills the texts on construction, so a reader gets the built-in wording even if
    // buildReferenceTexts() was never called. No lock is needed, since no other thread can reach
    // the object yet.
    SharedTexts()
    {
        for (int i = 0; i < referenceTextCount; ++i)
            texts[size_t(i)] = builtText(i);
    }
};

SharedTexts& shared()
{
    // Created on first use; C++ makes concurrent first calls wait until the constructor has
    // finished.
    static SharedTexts instance;
    return instance;
}

bool isTextNumber(int number)
{
    return number >= 0 && number < referenceTextCount;
}

// Only the space character separates words. Skipping empty parts makes an empty text give an empty
// list instead of one empty word, and lets runs of spaces count as one.
QStringList wordsOf(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

void buildReferenceTexts()
{
    // Discards whatever setReferenceText() or applyHyphenation() stored. One write lock spans the
    // whole loop, so no reader meets a half-restored set.
    SharedTexts& s = shared();
    QWriteLocker locker(&s.lock);
    for (int i = 0; i < referenceTextCount; ++i)
        s.texts[size_t(i)] = builtText(i);
}

QString referenceText(int number)
{
    if (!isTextNumber(number))
        return QString();
    SharedTexts& s = shared();
    QReadLocker locker(&s.lock);
    // The returned copy is made before the locker releases, so a later write does not change the
    // caller's string.
    return s.texts[size_t(number)];
}

void setReferenceText(int number, const QString& text)
{
    if (!isTextNumber(number))
        return;
    SharedTexts& s = shared();
    QWriteLocker locker(&s.lock);
    s.texts[size_t(number)] = text;
}

QStringList referenceWords(int number)
{
    return wordsOf(referenceText(number));
}

// Reads the constant table, so it needs no lock and does not show replaced texts or page splits;
// referenceWords() does.
QStringList referenceFragments(int number)
{
    if (!isTextNumber(number))
        return QStringList();
    return fragments()[size_t(number)];
}

// File names count from 1 and texts from 0: "scan-3.png" is cut to "3.png", then to "3", and gives
// 2. Without a dash the whole base name must be the number.
int textNumber(const QFileInfo& file)
{
    QString s = file.fileName();
    const int dash = s.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0)
        s = s.mid(dash + 1);
    const int dot = s.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        s = s.left(dot);
    nxModule << s.toStdString();
    if (s.isEmpty())
        return -1;
    bool ok = false;
    const int value = s.toInt(&ok, 10);
    // A name that is no number, or one too large for int, becomes 0 and so gives -1, as does "0".
    // There is no upper limit here, so callers must check the range before indexing.
    return (ok ? value : 0) - 1;
}

// Rewrites the working text with the splits of this page's regions, which later calls of
// referenceText() and referenceWords() then return. Without a page, or when the file name selects
// no built-in text, nothing changes.
void applyHyphenation(const QFileInfo& file, const NxGT* gt)
{
    if (!gt)
        return;
    const int n = textNumber(file);
    if (!isTextNumber(n))
        return;

    // One write lock over read, walk and store: a rebuild between them would
    // otherwise be overwritten with splits of an older text.
    SharedTexts& s = shared();
    // The lock is not recursive, so the text is read and stored directly; calling referenceText()
    // or setReferenceText() while holding it would deadlock.
    QWriteLocker locker(&s.lock);
    const QStringList words = NxTextAlignment::withPageSplits(wordsOf(s.texts[size_t(n)]), gt->regions);
    // Joined with single spaces so that wordsOf() can take the text apart again.
    s.texts[size_t(n)] = words.join(QLatin1Char(' '));
}

} // namespace mrk
