#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace mrk {

class NxPageDocument;
class NxViewPortGt;
struct NxWordWalk;

// The words of the page against its reference text: the check that says
// where and why they stop following it, the marking of a word split across
// two lines (Insert), joining it again (Shift+Insert), taking a word out of
// the reference text (Shift+Delete), and the dialog that gives a region its
// word. Each change is one edit of the page, pushed through the view.
class NxWordCheck
{
    Q_DECLARE_TR_FUNCTIONS(NxWordCheck)

public:
    explicit NxWordCheck(NxViewPortGt &view);

    // Checks the page's words against its reference text and says where and
    // why they stop following it; the first region that does not is picked.
    void checkWords();
    void hyphenateWord();
    void joinWord();
    void removeWord();
    // Lets the user type the transcription of the picked region, in a
    // dialog next to it, prefilled with its text or the word the reference
    // text expects there.
    void editTranscription();
    // A tool has drawn region index: a word region is asked for its word
    // once the mouse has let go.
    void regionDrawn(int index);

    // Content types whose regions are words of the reference text.
    static bool isWordType(int contentType);

private:
    NxPageDocument *doc() const;
    // Opens the transcription of a freshly drawn word region, when the page
    // is being labelled word by word against a known reference text.
    void askForWordOf(int uid);
    // The walk over the page's word regions; false when there is no page.
    bool referenceCheck(NxWordWalk &walk) const;
    // "reference text 2" for a built-in text, "reference text scan-3.txt" for a file.
    QString referenceName() const;
    void warnMismatch(const QString &text);
    // Says why the page has no reference text, and where its text would be found.
    void warnNoReferenceText(const QString &name);
    // Where and why the walk left the reference text, for the warning.
    QString describeMismatch(const NxWordWalk &walk, const QStringList &words) const;
    // Picks the region where the walk stopped and says why it stopped.
    void reportMismatch(const NxWordWalk &walk, const QStringList &words);
    // The walk up to the picked region, for the word operations: true when it
    // stopped there; otherwise the reason has been shown already.
    bool walkToPick(NxWordWalk &walk, QStringList &words);
    // The reference word the picked region reads, for join and remove: its
    // index in words, or -1 when it reads another (the reason has been shown).
    int wordOfPick(QStringList &words);
    void storeReferenceWords(const QStringList &words);
    // The page's reference words with the split that typing `typed` (a
    // first half such as "nat-" of the expected "nature") into region index
    // marks; empty when typed is no such half.
    QStringList wordsWithTypedSplit(int index, const QString &typed) const;

    NxViewPortGt &view;
};

} // namespace mrk
