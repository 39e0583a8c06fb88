#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QFileSystemWatcher;

namespace mrk {

class NxPageDocument;
struct NxPageText;

// Reads a page's reference text again when its file changes, off the
// interface thread, and hands it to the page's document with the page's word
// splits marked in it. Only the page on screen is watched.
class NxReferenceTextWatcher : public QObject
{
    Q_OBJECT

public:
    explicit NxReferenceTextWatcher(QObject *parent = nullptr);

    // The page whose text is followed; null: none.
    void watch(NxPageDocument *document);
    // Looks for the page's text again (after the texts folder was chosen).
    void readAgain();

signals:
    // The text of the page watched was read again.
    void reread(const QString &problem);

private:
    void fileChanged(const QString &path);
    void arrived(quint64 request, const NxPageText &text);

    QFileSystemWatcher *files;
    QPointer<NxPageDocument> doc;
    QString watched;
    // Tags each read: a read that ends after a newer one was asked for is dropped.
    quint64 request = 0;
};

} // namespace mrk
