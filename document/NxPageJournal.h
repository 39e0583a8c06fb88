#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <string>

namespace mrk {

// The crash journal of one page: a header naming the page, the file state
// its edits start from and the identity of each region of that state, then
// one JSON record per line for every edit applied since. Records name regions
// by identity, so that a page read back from its file in another order still
// gets every edit on the region it was made on. Each record is on disk before the next user event is handled, so a
// crash loses at most the edit in progress. A line cut off by the crash is
// ignored when the journal is read.
class NxPageJournal
{
public:
    // xmlPath: the page's ground-truth file; the journal lives in the
    // application-data folder under a name derived from it.
    explicit NxPageJournal(const QString &xmlPath);

    QString path() const { return file; }
    static QString pathFor(const QString &xmlPath);

    // What the edits start from: the hex SHA-1 of the page's file (empty when
    // the page has no file) and its regions in the page's order, each as
    // [identity, key]: the key is the region's word position in the file, or
    // its element id in a PAGE file.
    struct Base
    {
        std::string digest;
        QJsonArray regions;
    };

    // Starts a journal over base with the given records.
    bool rewrite(const Base &base, const QString &imagePath, const QList<QByteArray> &records);
    // One record, flushed to the disk. Starts the journal when there is none.
    bool append(const QByteArray &record, const Base &base, const QString &imagePath);
    void remove();
    // Whether the journal file has been started (its header is written).
    bool isStarted() const { return started; }

    struct Contents
    {
        bool valid = false;
        // 1: records name regions by index only; 2: also by identity.
        int format = 0;
        std::string base;
        QJsonArray regions;
        QDateTime written;
        // A whole line that is not a record: what follows it is not read.
        bool damaged = false;
        QList<QJsonObject> records;
    };
    Contents read() const;
    // Moves the journal aside, for a page whose file no longer fits it or
    // edits that cannot be placed on the page. Returns the new path, empty
    // when it could not be moved.
    QString keepAside();

    QString errorText() const { return error; }

    // For tests: asked before every write of any journal; a non-empty answer
    // fails the write with that cause. An empty function ends it.
    typedef std::function<QString(const QString &journalPath)> WriteFault;
    static void setWriteFault(WriteFault fault);

private:
    QByteArray header(const Base &base, const QString &imagePath) const;

    QString file;
    QString gtPath;
    QString error;
    bool started = false;
};

} // namespace mrk
