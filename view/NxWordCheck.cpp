#include "view/NxWordCheck.h"

#include "view/NxViewPortGt.h"
#include "view/NxWordWalk.h"
#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxReferenceTexts.h"
#include "gttool/NxTrainData.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>

namespace mrk {

NxWordCheck::NxWordCheck(NxViewPortGt &view) : view(view) {}

NxPageDocument *NxWordCheck::doc() const
{
    return view.document();
}

bool NxWordCheck::isWordType(int contentType)
{
    return contentType == 1 || contentType == 2;
}

void NxWordCheck::regionDrawn(int index)
{
    if (!doc() || index < 0 || index >= doc()->regionCount() || !isWordType(doc()->region(index).contentType))
        return;
    // Asked once the mouse has let go and the new region is on screen.
    const int uid = doc()->region(index).uid;
    QTimer::singleShot(0, &view, [this, uid] { askForWordOf(uid); });
}

void NxWordCheck::askForWordOf(int uid)
{
    const int index = view.selectedIndex();
    if (index < 0 || doc()->region(index).uid != uid || view.toolInGesture() || !view.isVisible())
        return;
    const NxGtRegion &r = doc()->region(index);
    if (!r.text.empty() || !isWordType(r.contentType))
        return;
    const int t = textNumber(QFileInfo(QString::fromStdString(doc()->page().filename)));
    if (NxWordWalk::expectedAt(referenceWords(t), doc()->page().regions, index).isEmpty())
        return;
    NxPageDocument *asked = doc();
    editTranscription();
    // The word is done: its handles go, so that the next word may be drawn
    // right beside it. Without a word it stays picked to be looked at again.
    if (doc() == asked && view.selectedIndex() == index && !doc()->region(index).text.empty())
        view.finishEditing();
}

bool NxWordCheck::referenceCheck(NxWordWalk &walk, int &textNumberOut) const
{
    if (!doc())
        return false;
    textNumberOut = textNumber(QFileInfo(QString::fromStdString(doc()->page().filename)));
    walk = NxWordWalk::run(referenceWords(textNumberOut), doc()->page().regions);
    return true;
}

void NxWordCheck::warnMismatch(const QString &text)
{
    // The words come from the page and its file name: shown as they are,
    // never read as markup.
    QMessageBox box(QMessageBox::Warning, "Glyphmark", text, QMessageBox::Ok, &view);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString NxWordCheck::describeMismatch(const NxWordWalk &walk, int t, const QStringList &words) const
{
    const auto number = [](int n) { return QString::number(n); };
    const std::vector<NxGtRegion> &regions = doc()->page().regions;
    const int r = walk.stopped;
    const QString found = QString::fromStdString(regions[size_t(r)].text);
    if (walk.k >= walk.words.size())
        return tr("Region %1 reads \"%2\", but reference text %3 has only %4 words: none is left for it.")
            .arg(number(r + 1), found, number(t), number(words.size()));

    const QString expected = walk.words[walk.k];
    const int wordIndex = walk.referenceIndex();
    const QString whole = wordIndex >= 0 && wordIndex < words.size() ? words[wordIndex] : expected;
    const QString word = QString(whole).remove(QStringLiteral("/-"));

    // The next word region after r, for a word split across two lines.
    int next = -1;
    for (size_t i = size_t(r) + 1; i < regions.size() && next < 0; ++i) {
        if (!regions[i].text.empty())
            next = int(i);
    }
    const QString nextText = next >= 0 ? QString::fromStdString(regions[size_t(next)].text) : QString();

    if (whole.contains(QStringLiteral("/-")) && expected != whole) {
        return tr("Region %1 reads \"%2\", but reference text %3 has word %4, \"%5\", split across two lines "
                  "here and expects its part \"%6\".")
            .arg(number(r + 1), found, number(t), number(wordIndex + 1), whole, expected);
    }
    if (found.size() > 1 && found.endsWith(QLatin1Char('-')) && next >= 0 && found.chopped(1) + nextText == expected) {
        return tr("Region %1 reads \"%2\" and region %3 \"%4\": word %5 of reference text %6, \"%7\", split "
                  "across two lines. Press Insert on region %1 to mark the split.")
            .arg(number(r + 1), found, number(next + 1), nextText, number(wordIndex + 1), number(t), word);
    }
    QString text = tr("Region %1 reads \"%2\", but word %3 of reference text %4 is \"%5\".")
                       .arg(number(r + 1), found, number(wordIndex + 1), number(t), word);
    // The same word a little further on or just before says what went wrong.
    const auto wordCount = [](int d) { return d == 1 ? tr("one word") : tr("%1 words").arg(d); };
    for (int d = 1; d <= 4; ++d) {
        if (walk.k + d < walk.words.size() && walk.words[walk.k + d] == found) {
            text += QLatin1Char(' ')
                    + tr("The text has \"%1\" %2 later: a region may be missing before it, or the "
                         "regions are out of reading order (see the region list).")
                          .arg(found, wordCount(d));
            break;
        }
        if (walk.k - d >= 0 && walk.words[walk.k - d] == found) {
            text += QLatin1Char(' ')
                    + tr("The text had \"%1\" %2 before: a word may be drawn twice, or the regions "
                         "are out of reading order (see the region list).")
                          .arg(found, wordCount(d));
            break;
        }
    }
    return text;
}

void NxWordCheck::reportMismatch(const NxWordWalk &walk, int t, const QStringList &words)
{
    if (!doc() || walk.stopped < 0 || walk.stopped >= doc()->regionCount())
        return;
    const QString text = describeMismatch(walk, t, words);
    if (view.selectedIndex() != walk.stopped)
        view.pickRegion(walk.stopped);
    else
        view.bringIntoView(view.regionBox(walk.stopped));
    warnMismatch(text);
}

void NxWordCheck::warnNoReferenceText(const QString &name)
{
    warnMismatch(tr("The name of this page, \"%1\", gives no reference text, so its words cannot be checked. "
                    "A page is a copy of the text numbered between the last \"-\" and the last \".\" of its "
                    "name, minus one: page-1.png shows reference text 0, page-8.png text 7.")
                     .arg(name));
}

void NxWordCheck::checkWords()
{
    if (!doc())
        return;
    view.commitOutline();
    const QString name = QString::fromStdString(doc()->page().filename);
    const int t = textNumber(QFileInfo(name));
    const QStringList words = referenceWords(t);
    int count = 0;
    for (const NxGtRegion &r : doc()->page().regions)
        count += r.text.empty() ? 0 : 1;
    if (count == 0) {
        view.setInfo(tr("No region of this page has a text yet."), 3000);
        return;
    }
    if (words.isEmpty()) {
        warnNoReferenceText(name);
        return;
    }
    const NxWordWalk walk = NxWordWalk::run(words, doc()->page().regions, false);
    if (walk.passed()) {
        view.setInfo(tr("All %1 words match reference text %2").arg(count).arg(t), 4000);
        return;
    }
    reportMismatch(walk, t, words);
}

bool NxWordCheck::walkToPick(NxWordWalk &walk, int &t, QStringList &words)
{
    const int picked = view.selectedIndex();
    if (picked < 0) {
        checkWords();
        return false;
    }
    view.commitOutline();
    referenceCheck(walk, t);
    words = referenceWords(t);
    if (words.isEmpty()) {
        warnNoReferenceText(QString::fromStdString(doc()->page().filename));
        return false;
    }
    if (walk.passed()) {
        view.setInfo(tr("Region %1 has no text yet: Return gives it one.").arg(picked + 1), 3000);
        return false;
    }
    if (!walk.atSelected) {
        reportMismatch(walk, t, words);
        return false;
    }
    return true;
}

void NxWordCheck::storeReferenceWords(int number, const QStringList &words)
{
    // The change lasts until the next page is loaded, which rebuilds the texts.
    view.commitOutline();
    view.pushEdit(NxPageCommand::setReferenceWords(doc(), number, referenceWords(number), words,
                                              tr("Reference Text")));
    view.finishEditing();
}

void NxWordCheck::hyphenateWord()
{
    NxWordWalk walk;
    int t = -1;
    QStringList list;
    if (!walkToPick(walk, t, list))
        return;
    const std::vector<NxGtRegion> &regions = doc()->page().regions;
    const QString text = QString::fromStdString(regions[size_t(walk.stopped)].text);
    const int i = walk.referenceIndex();
    if (i < 0 || i >= list.size()) {
        reportMismatch(walk, t, list);
        return;
    }
    QString proposal = list[i];
    if (!walk.expects(text)) {
        // The first half of a split word as the page writes it ("gener-"),
        // with the rest in the next word region ("ally"): the split is known.
        int next = walk.stopped + 1;
        while (next < int(regions.size()) && regions[size_t(next)].text.empty())
            ++next;
        const QString rest = next < int(regions.size()) ? QString::fromStdString(regions[size_t(next)].text)
                                                        : QString();
        const bool firstHalf = walk.parts == 0 && text.size() > 1 && text.endsWith(QLatin1Char('-'))
                               && !rest.isEmpty() && text.chopped(1) + rest == list[i];
        if (!firstHalf) {
            reportMismatch(walk, t, list);
            return;
        }
        proposal = text.chopped(1) + QStringLiteral("/-") + rest;
    }

    bool ok = false;
    const QString answer = QInputDialog::getText(&view, "Hyphenation", "Split word using /-",
                                                 QLineEdit::Normal, proposal, &ok);
    if (!ok)
        return;
    const QStringList pieces = answer.split(QStringLiteral("/-"), Qt::KeepEmptyParts);
    if (pieces.size() >= 3) {
        warnMismatch("Just one split allowed.");
    } else if (pieces.size() == 2 && (pieces[0].isEmpty() || pieces[1].isEmpty())) {
        warnMismatch("You need to use /- to split a word.");
    } else if (QString(answer).remove(QStringLiteral("/-")) == QString(list[i]).remove(QStringLiteral("/-"))) {
        list[i] = answer;
        storeReferenceWords(t, list);
    } else {
        warnMismatch("You must not change the word.");
    }
    view.update();
}

void NxWordCheck::joinWord()
{
    NxWordWalk walk;
    int t = -1;
    QStringList list;
    if (!walkToPick(walk, t, list))
        return;
    const QString text = QString::fromStdString(doc()->region(walk.stopped).text);
    const int i = walk.referenceIndex();
    if (!walk.expects(text) || i < 0 || i >= list.size()) {
        reportMismatch(walk, t, list);
        return;
    }
    if (!text.endsWith(QLatin1Char('-')))
        return;
    list[i].remove(QStringLiteral("/-"));
    storeReferenceWords(t, list);
    view.update();
}

void NxWordCheck::removeWord()
{
    NxWordWalk walk;
    int t = -1;
    QStringList list;
    if (!walkToPick(walk, t, list))
        return;
    const QString text = QString::fromStdString(doc()->region(walk.stopped).text);
    const int i = walk.referenceIndex();
    if (!walk.expects(text) || i < 0 || i >= list.size()) {
        reportMismatch(walk, t, list);
        return;
    }
    list.removeAt(i);
    storeReferenceWords(t, list);
    view.update();
}

void NxWordCheck::editTranscription()
{
    const int index = view.selectedIndex();
    if (index < 0 || view.toolInGesture())
        return;
    view.commitOutline();
    NxPageDocument *asked = doc();
    const QString current = QString::fromStdString(doc()->region(index).text);
    QString prefill = current;
    if (prefill.isEmpty()) {
        const int t = textNumber(QFileInfo(QString::fromStdString(doc()->page().filename)));
        prefill = NxWordWalk::expectedAt(referenceWords(t), doc()->page().regions, index);
    }

    QInputDialog dialog(&view);
    dialog.setWindowTitle("Transcription");
    dialog.setLabelText("Word text");
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(prefill);
    if (QLineEdit *edit = dialog.findChild<QLineEdit *>()) {
        // One word: the file keeps nothing after a space.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S*")), edit));
        edit->selectAll();
    }
    dialog.adjustSize();
    // Next to the word: below it, or above when the screen ends there.
    const QRectF box = view.regionOnScreen(index);
    QPoint at = view.mapToGlobal(QPoint(int(box.left()), int(box.bottom()) + 8));
    if (const QScreen *screen = view.screen()) {
        const QRect free = screen->availableGeometry();
        if (at.y() + dialog.height() > free.bottom())
            at.setY(view.mapToGlobal(QPoint(0, int(box.top()))).y() - dialog.height() - 8);
        at.setX(qBound(free.left(), at.x(), qMax(free.left(), free.right() - dialog.width())));
        at.setY(qBound(free.top(), at.y(), qMax(free.top(), free.bottom() - dialog.height())));
    }
    dialog.move(at);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString answer = dialog.textValue();
    // The file keeps only the first word of a text, so a second one would be lost silently.
    if (answer.contains(QRegularExpression(QStringLiteral("\\s")))) {
        warnMismatch("A word must not contain spaces.");
        return;
    }
    // The dialog is modal, but the page may have been replaced while it was open.
    if (doc() != asked || index >= doc()->regionCount() || doc()->selectedIndex() != index || answer == current)
        return;
    NxGtRegion after = doc()->region(index);
    after.text = answer.toStdString();
    view.pushEdit(NxPageCommand::changeRegion(doc(), index, after, tr("Transcription")));
    view.update();
}

} // namespace mrk
