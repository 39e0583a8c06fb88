#pragma once

#include <QString>

class TiXmlDocument;

namespace mrk {

class NxGT;

// Stores a page's ground truth in its ground-truth file so that the next load
// of the image returns the page, while everything in the file that the user
// did not change stays as it was: elements other tools put under the page,
// attributes this program does not know, block regions, untouched words.
//
// The existing file is patched rather than rewritten: the page remembers the
// region tree it was built from, and each word region knows the word it came
// from, so the writer can find that word's element again and change only what
// the user changed. A word that is gone from the page is removed from its
// place; regions that are new are appended as words to the root region.
class NxGtWriter
{
public:
    // xmlPath: the ground-truth file to write.
    NxGtWriter(const NxGT& page, QString xmlPath);

    // Writes the page, replacing the file atomically. On failure the page goes
    // to a recovery copy in the application-data folder instead (see
    // recoveryPath) and false is returned.
    bool write();

    // Builds the document for the page on top of the target's present
    // contents (or a new frame) without writing it. False when the target
    // exists but cannot be used: it is then neither read nor changed.
    bool build(TiXmlDocument& doc);

    // Where an unreadable target, or one changed by someone else since the
    // page was loaded, was kept before being replaced; empty when none was.
    QString backupPath() const { return backup; }
    // Why the backup was made: "could not be read" or "changed since the page was loaded".
    QString backupReason() const { return backupWhy; }
    // The copy written because the target could not be; empty when none was.
    QString recoveryPath() const { return recovery; }
    // Why the target could not be written; empty after success.
    QString errorText() const { return error; }

    // The folder recovery copies go to: "recovery" in the application-data folder.
    static QString recoveryFolder();

private:
    // useTarget false: build over nothing, as for a page without a file.
    bool buildDocument(TiXmlDocument& doc, bool useTarget);
    bool keepBackup(const QString& reason);
    bool saveTo(const TiXmlDocument& doc, const QString& path, QString* why) const;
    void writeRecovery(const TiXmlDocument& doc);

    const NxGT& page;
    QString path;
    QString backup;
    QString backupWhy;
    QString recovery;
    QString error;
};

} // namespace mrk
