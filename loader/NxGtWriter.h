#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class NxFontAttr;

namespace mrk {

class NxGT;
struct NxGtFileMap;
struct NxGtStage;

// Stores a page's ground truth in its ground-truth file so that the next load
// of the image returns the page, while everything in the file that the user
// did not change stays as it was, byte for byte: elements other tools put
// under the page, attributes this program does not know, block regions,
// untouched words, comments, processing instructions, white space.
//
// The existing file is patched rather than rewritten: the page remembers the
// region tree it was built from, and each word region knows the word it came
// from, so the writer can find that word's element again and change only what
// the user changed. A word that is gone from the page is removed from its
// place; regions that are new become words next to the word of their
// neighbour in the page (appended to the root region when none has one), and
// words the page lists in another order are moved, bytes and all, next to
// their new neighbours, so that the file reads back in the page's order.
//
// The file is replaced in one step (NxAtomicFile). When it has to be replaced
// although it holds something the page did not come from (it cannot be read,
// or someone changed it since the page was loaded), a copy of it is kept
// beside it first; if that copy cannot be made, nothing is written.
class NxGtWriter
{
public:
    // xmlPath: the ground-truth file to write.
    NxGtWriter(const NxGT& page, QString xmlPath);
    ~NxGtWriter();

    // Writes the page, replacing the file atomically. On failure the file is
    // left exactly as it was, the page goes to a recovery copy in the
    // application-data folder instead (see recoveryPath) and false is returned.
    bool write();

    // The bytes the target would hold after write(), built on top of its
    // present contents (or a new frame), without writing anything. False when
    // the target exists but cannot be used: it is then neither read nor changed.
    bool build(QByteArray& bytes);

    // Where an unreadable target, or one changed by someone else since the
    // page was loaded, was kept before being replaced; empty when none was.
    QString backupPath() const { return backup; }
    // Why the backup was made: "could not be read" or "changed since the page was loaded".
    QString backupReason() const { return backupWhy; }
    // The copy written because the target could not be; empty when none was.
    QString recoveryPath() const { return recovery; }
    // Why the target could not be written; empty after success.
    QString errorText() const { return error; }
    // The file the target pointed to when it was a symbolic link. The link
    // was replaced by a file of its own; what it pointed to is unchanged.
    QString replacedLinkTarget() const { return linkTarget; }

    // After a successful write: the region tree the file now holds, as a
    // load of it returns it. Null before or after a failed write.
    std::shared_ptr<const NxFontAttr> writtenSource() const { return source; }
    // After a successful write: for each region of the page, in order, the
    // position of its word among the words of writtenSource() (depth first,
    // as collectByType lists them); -1 for a region without a word there.
    std::vector<int> writtenSourceWords() const { return sourceWords; }
    // After a successful write: the hex SHA-1 of the bytes the file now
    // holds (as fileDigest would read it). Empty before or after a failed write.
    std::string writtenDigest() const { return digest; }
    // After a successful write: where the elements of the file now lie, for
    // the next save of the page; null when unknown.
    std::shared_ptr<const NxGtFileMap> writtenMap() const { return map; }

    // The folder recovery copies go to: "recovery" in the application-data folder.
    static QString recoveryFolder();

private:
    // useTarget false: build over nothing, as for a page without a file.
    bool buildDocument(std::string& bytes, bool useTarget);
    bool readTarget(std::string& raw);
    // Sets stage up from the page's file map instead of a parse of text (the
    // target's bytes, as stored in original), taking text over; false when
    // the map is not of them.
    bool adoptMap(NxGtStage& stage, std::string& text) const;

    bool keepBackup();
    void writeRecovery(const std::string& bytes);

    const NxGT& page;
    QString path;
    std::string original;      // the target's bytes, as a backup would keep them
    bool backupNeeded = false;
    QString backup;
    QString backupWhy;
    QString recovery;
    QString error;
    QString linkTarget;
    std::shared_ptr<const NxFontAttr> source;
    std::vector<int> sourceWords;
    std::string digest;
    std::shared_ptr<NxGtFileMap> map;
};

} // namespace mrk
