#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <string>

namespace mrk {

// The crash journal of one page: a header naming the page and the file state
// its edits start from, then one JSON record per line for every edit applied
// since. Each record is on disk before the next user event is handled, so a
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

    // Starts a journal over base (hex SHA-1 of the file the edits apply to;
    // empty when the page has no file) with the given records.
    bool rewrite(const std::string &base, const QString &imagePath, const QList<QByteArray> &records);
    // One record, flushed to the disk. Starts the journal when there is none.
    bool append(const QByteArray &record, const std::string &base, const QString &imagePath);
    void remove();

    struct Contents
    {
        bool valid = false;
        std::string base;
        QDateTime written;
        QList<QJsonObject> records;
    };
    Contents read() const;
    // Moves the journal aside, for a page whose file no longer fits it.
    // Returns the new path, empty when it could not be moved.
    QString keepAside();

    QString errorText() const { return error; }

private:
    QByteArray header(const std::string &base, const QString &imagePath) const;

    QString file;
    QString gtPath;
    QString error;
    bool started = false;
};

} // namespace mrk
