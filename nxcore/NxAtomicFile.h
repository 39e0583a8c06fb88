#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QSaveFile;

namespace mrk {

// Replaces a file in one step: whoever reads it, and whatever stops the
// program, finds either the old file or the new one, never a part of either.
//
// The content goes to a file with a short name of its own in the target's
// folder (QSaveFile's temporary name is the target's name with a suffix,
// which no longer fits the file system for names near its limit). Only when
// that file is complete and synced does one rename put it in the target's
// place. A target that is a symbolic link is replaced by the file itself; the
// file the link points to is never written.
class NxAtomicFile
{
public:
    explicit NxAtomicFile(QString target);
    // Drops an uncommitted write; the target stays as it was.
    ~NxAtomicFile();

    NxAtomicFile(const NxAtomicFile&) = delete;
    NxAtomicFile& operator=(const NxAtomicFile&) = delete;

    // False when the new content cannot be started (see errorString()).
    bool open();
    // Where the content goes between open() and commit().
    QIODevice* device();
    // Puts the written content in the target's place. False when anything
    // failed since open(): the target is then unchanged.
    bool commit();
    void cancel();
    // Why the last step failed, in the system's words ("No space left on device").
    QString errorString() const { return error; }

    // The whole write in one call. error (optional) receives the cause.
    static bool write(const QString& target, const QByteArray& bytes, QString* error = nullptr);

    // Empty when the target's file name fits the folder's file system,
    // otherwise the message that says it does not.
    static QString nameTooLong(const QString& target);
    // The longest file name, in bytes, that the folder's file system takes.
    static long nameLimit(const QString& folder);

    // For tests: consulted before each block is written, with the bytes of
    // this file written so far, and once more with -1 before the target is
    // replaced. A non-zero errno value makes that step fail with its cause,
    // the way a full disk would fail it. An empty function writes normally.
    typedef std::function<int(const QString& target, qint64 written)> WriteFault;
    static void setWriteFault(WriteFault fault);

private:
    bool fail(const QString& why);

    QString target;
    QString temporary; // the short-named file in the target's folder
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<QIODevice> guard; // device(): the file, behind the fault hook
    QString error;
};

} // namespace mrk
