#include "view/NxWordCheck.h"

#include "view/NxViewPortGt.h"
#include "gttool/NxWordWalk.h"
#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxContentType.h"
#include "gttool/NxCorpusTexts.h"
#include "gttool/NxTextAlignment.h"
#include "gttool/NxTrainData.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace mrk {

NxWordCheck::NxWordCheck(NxViewPortGt &view) : view(view) {}

NxPageDocument *NxWordCheck::doc() const
{
    return view.document();
}

bool NxWordCheck::isWordType(int contentType)
{
    return NxContentType::isKnown(contentType) && NxContentType::of(contentType).carriesText;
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
    if (NxTextAlignment::align(doc()->referenceText().words, doc()->page().regions, index).expectedNext().isEmpty())
        return;
    NxPageDocument *asked = doc();
    editTranscription();
    // The word is done: its handles go, so that the next word may be drawn
    // right beside it. Without a word it stays picked to be looked at again.
    if (doc() == asked && view.selectedIndex() == index && !doc()->region(index).text.empty())
        view.finishEditing();
}

bool NxWordCheck::referenceCheck(NxWordWalk &walk) const
{
    if (!doc())
        return false;
    walk = NxWordWalk::run(doc()->referenceText().words, doc()->page().regions);
    return true;
}

QString NxWordCheck::referenceName() const
{
    if (!doc())
        return QString();
    const NxPageText &text = doc()->referenceText();
    return text.builtIn >= 0 ? tr("reference text %1").arg(text.builtIn) : tr("reference text %1").arg(text.label);
}

void NxWordCheck::warnMismatch(const QString &text)
{
    // The words come from the page and its file name: shown as they are,
    // never read as markup.
    QMessageBox box(QMessageBox::Warning, "Glyphmark", text, QMessageBox::Ok, &view);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString NxWordCheck::describeMismatch(const NxWordWalk &walk, const QStringList &words) const
{
    return walk.describe(referenceName(), words, doc()->page().regions);
}

void NxWordCheck::reportMismatch(const NxWordWalk &walk, const QStringList &words)
{
    if (!doc() || walk.stopped < 0 || walk.stopped >= doc()->regionCount())
        return;
    const QString text = describeMismatch(walk, words);
    if (view.selectedIndex() != walk.stopped)
        view.pickRegion(walk.stopped);
    else
        view.bringIntoView(view.regionBox(walk.stopped));
    warnMismatch(text);
}

void NxWordCheck::warnNoReferenceText(const QString &name)
{
    const NxPageText &text = doc()->referenceText();
    if (!text.problem.isEmpty()) {
        warnMismatch(text.problem);
        return;
    }
    const QFileInfo image(name);
    const QString n = NxCorpusTexts::pageNumber(image);
    warnMismatch(tr("This page, \"%1\", has no reference text, so its words cannot be checked. Its text is "
                    "read from %2 beside it, or from %3 in the folder chosen in File > Reference Texts... or "
                    "in a folder \"texts\" beside the images or above them.")
                     .arg(image.fileName(), image.baseName() + QStringLiteral(".txt"),
                          n.isEmpty() ? tr("a file named after the page's number (scan-3.png: 3.txt)")
                                      : n + QStringLiteral(".txt")));
}

void NxWordCheck::checkWords()
{
    if (!doc())
        return;
    view.commitOutline();
    const QString name = QString::fromStdString(doc()->page().filename);
    const QStringList words = doc()->referenceText().words;
    int count = 0;
    for (const NxGtRegion &r : doc()->page().regions)
        count += r.text.empty() ? 0 : 1;
    if (count == 0) {
        view.setInfo(tr("No region of this page has a text yet."), 3000);
        return;
    }
    if (!doc()->referenceText().hasText()) {
        warnNoReferenceText(name);
        return;
    }
    const NxWordWalk walk = NxWordWalk::run(words, doc()->page().regions, false);
    if (walk.passed()) {
        view.setInfo(tr("All %1 words match %2").arg(count).arg(referenceName()), 4000);
        return;
    }
    reportMismatch(walk, words);
}

bool NxWordCheck::walkToPick(NxWordWalk &walk, QStringList &words)
{
    const int picked = view.selectedIndex();
    if (picked < 0) {
        checkWords();
        return false;
    }
    view.commitOutline();
    referenceCheck(walk);
    words = doc()->referenceText().words;
    if (!doc()->referenceText().hasText()) {
        warnNoReferenceText(QString::fromStdString(doc()->page().filename));
        return false;
    }
    if (walk.passed()) {
        view.setInfo(tr("Region %1 has no text yet: Return gives it one.").arg(picked + 1), 3000);
        return false;
    }
    if (!walk.atSelected) {
        reportMismatch(walk, words);
        return false;
    }
    return true;
}

void NxWordCheck::storeReferenceWords(const QStringList &words)
{
    // The text as held for the page changes; its file is never written.
    view.commitOutline();
    view.pushEdit(NxPageCommand::setReferenceWords(doc(), doc()->referenceText().builtIn, doc()->referenceText().words,
                                                   words, tr("Reference Text")));
    view.finishEditing();
}

void NxWordCheck::hyphenateWord()
{
    NxWordWalk walk;
    QStringList list;
    if (!walkToPick(walk, list))
        return;
    const std::vector<NxGtRegion> &regions = doc()->page().regions;
    const QString text = QString::fromStdString(regions[size_t(walk.stopped)].text);
    const int i = walk.referenceIndex();
    if (i < 0 || i >= list.size()) {
        reportMismatch(walk, list);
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
            reportMismatch(walk, list);
            return;
        }
        proposal = text.chopped(1) + QStringLiteral("/-") + rest;
    }

    bool ok = false;
    const QString answer = QInputDialog::getText(&view, tr("Hyphenation"), tr("Split word using /-"),
                                                 QLineEdit::Normal, proposal, &ok);
    if (!ok)
        return;
    const QStringList pieces = answer.split(QStringLiteral("/-"), Qt::KeepEmptyParts);
    if (pieces.size() >= 3) {
        warnMismatch(tr("Just one split allowed."));
    } else if (pieces.size() == 2 && (pieces[0].isEmpty() || pieces[1].isEmpty())) {
        warnMismatch(tr("You need to use /- to split a word."));
    } else if (QString(answer).remove(QStringLiteral("/-")) == QString(list[i]).remove(QStringLiteral("/-"))) {
        list[i] = answer;
        storeReferenceWords(list);
    } else {
        warnMismatch(tr("You must not change the word."));
    }
    view.update();
}

int NxWordCheck::wordOfPick(QStringList &words)
{
    NxWordWalk walk;
    if (!walkToPick(walk, words))
        return -1;
    const QString text = QString::fromStdString(doc()->region(walk.stopped).text);
    const int i = walk.referenceIndex();
    if (!walk.expects(text) || i < 0 || i >= words.size()) {
        reportMismatch(walk, words);
        return -1;
    }
    return i;
}

void NxWordCheck::joinWord()
{
    QStringList list;
    const int i = wordOfPick(list);
    if (i < 0)
        return;
    // The walk stopped at the picked region.
    const QString text = QString::fromStdString(doc()->region(view.selectedIndex()).text);
    if (!text.endsWith(QLatin1Char('-')))
        return;
    list[i].remove(QStringLiteral("/-"));
    storeReferenceWords(list);
    view.update();
}

void NxWordCheck::removeWord()
{
    QStringList list;
    const int i = wordOfPick(list);
    if (i < 0)
        return;
    list.removeAt(i);
    storeReferenceWords(list);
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
    const QStringList words = doc()->referenceText().words;
    // What the text has here: the word after the regions before this one,
    // or, for a word that leaves the text, the word it should have been.
    QString expected = NxTextAlignment::align(words, doc()->page().regions, index).expectedNext();
    if (!current.isEmpty()) {
        const NxTextAlignment whole = NxTextAlignment::align(words, doc()->page().regions);
        expected.clear();
        for (const NxTextAlignment::Mismatch &m : whole.mismatches()) {
            if (m.region == index)
                expected = m.expected;
        }
    }

    // A text line of another tool's page (or a region with its text only)
    // holds a whole line of words; its file keeps them with their spaces.
    const int level = doc()->region(index).attrType;
    const bool wholeLine = level == 2 || level == 3;
    // A line is typed as a whole; the words of the text are offered one by one.
    const QString prefill = expected.isEmpty() || (wholeLine && !current.isEmpty()) ? current : expected;
    QInputDialog dialog(&view);
    dialog.setWindowTitle(tr("Transcription"));
    // A word that leaves the text is offered the text's word; what it reads
    // now stays in sight.
    const QString label = level == 2 ? tr("Line text") : level == 3 ? tr("Region text") : tr("Word text");
    dialog.setLabelText(prefill != current && !current.isEmpty() ? tr("%1 (now \"%2\")").arg(label, current) : label);
    dialog.setInputMode(QInputDialog::TextInput);
    if (level == 3)
        dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    dialog.setTextValue(prefill);
    if (QLineEdit *edit = wholeLine ? nullptr : dialog.findChild<QLineEdit *>()) {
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
    if (!wholeLine && answer.contains(QRegularExpression(QStringLiteral("\\s")))) {
        warnMismatch(tr("A word must not contain spaces."));
        return;
    }
    // The dialog is modal, but the page may have been replaced while it was open.
    if (doc() != asked || index >= doc()->regionCount() || doc()->selectedIndex() != index || answer == current)
        return;
    NxGtRegion after = doc()->region(index);
    after.text = answer.toStdString();
    const QStringList split = wordsWithTypedSplit(index, answer);
    if (split.isEmpty()) {
        view.pushEdit(NxPageCommand::changeRegion(doc(), index, after, tr("Transcription")));
    } else {
        // The first half of a word typed with its "-" marks the split in the
        // text at once, one step with the word.
        std::unique_ptr<NxPageCommand> word(NxPageCommand::changeRegion(doc(), index, after, QString()));
        std::unique_ptr<NxPageCommand> text(
            NxPageCommand::setReferenceWords(doc(), doc()->referenceText().builtIn, words, split, QString()));
        std::vector<NxPageStep> steps = word->steps();
        steps.insert(steps.end(), text->steps().begin(), text->steps().end());
        view.pushEdit(new NxPageCommand(doc(), tr("Transcription"), steps));
    }
    // On a page without a text nobody asks for the words: a box given its
    // first word by hand is done with as one whose word was asked for, so
    // that the next drag beside it starts a new box.
    if (current.isEmpty() && !doc()->referenceText().hasText() && view.selectedIndex() == index)
        view.finishEditing();
    view.update();
}

QStringList NxWordCheck::wordsWithTypedSplit(int index, const QString &typed) const
{
    if (!doc() || typed.size() < 2 || !typed.endsWith(QLatin1Char('-')))
        return QStringList();
    const QStringList &words = doc()->referenceText().words;
    const NxTextAlignment before = NxTextAlignment::align(words, doc()->page().regions, index);
    const int p = before.nextPart();
    if (p < 0)
        return QStringList();
    const NxTextAlignment::Part &part = before.parts()[p];
    // The piece as the text has it, without the "-" of an earlier split.
    const QString piece = part.piece + 1 < part.pieces ? part.text.chopped(1) : part.text;
    const QString head = typed.chopped(1);
    if (piece.size() <= head.size() || !piece.startsWith(head))
        return QStringList();
    QStringList pieces = words[part.word].split(QStringLiteral("/-"), Qt::KeepEmptyParts);
    pieces[part.piece] = head + QStringLiteral("/-") + piece.mid(head.size());
    QStringList result = words;
    result[part.word] = pieces.join(QStringLiteral("/-"));
    return result;
}

} // namespace mrk
