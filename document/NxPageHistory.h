#pragma once

#include <QObject>
#include <QString>

#include <list>
#include <memory>
#include <vector>

namespace mrk {

class NxGT;
class NxPageDocument;

// The documents of the pages visited in this session, newest first, so that
// going back to a page brings back its undo history. Documents with unsaved
// changes or saves under way are never dropped; of the others the most
// recent `keep` stay.
class NxPageHistory : public QObject
{
    Q_OBJECT

public:
    explicit NxPageHistory(int keep = 20, QObject *parent = nullptr);
    ~NxPageHistory() override;

    // The document for a page just read from disk: the one kept for the same
    // image when it still stands for the same file (the read page is then
    // dropped), otherwise a new one. reused tells which.
    NxPageDocument *open(std::unique_ptr<NxGT> page, const QString &imagePath, const QString &xmlPath,
                         bool *reused = nullptr);
    NxPageDocument *findByImage(const QString &imagePath) const;
    // The oldest document still waiting for a save of xmlPath to end.
    NxPageDocument *pendingSaveOf(const QString &xmlPath) const;
    int size() const { return int(documents.size()); }
    // Every document kept, newest first.
    std::vector<NxPageDocument *> all() const;
    // Drops a document (its unsaved changes are gone for good).
    void remove(NxPageDocument *document);

private:
    void trim(const NxPageDocument *current);
    std::list<std::unique_ptr<NxPageDocument>>::iterator
    drop(std::list<std::unique_ptr<NxPageDocument>>::iterator it);

    int keep;
    std::list<std::unique_ptr<NxPageDocument>> documents;
};

} // namespace mrk
