#pragma once

#include "gttool/NxSaveReport.h"

#include <QObject>
#include <QString>

#include <memory>

class QFileInfo;
class QImage;

namespace mrk {

class NxGT;
class NxLoader;
class NxPageCommand;
class NxPageDocument;
class NxPageHistory;

// The pages being worked on: the history of the pages visited, the page on
// screen, its lock and the restore of its crash journal. The commands of the
// tools and the word check go through push(), the panels' into the document
// the session hands them, under one rule: a page that another instance holds
// refuses them all, and the session says why. Saves go through the loader
// the view owns and end in one signal. The session never calls the view; the
// view, the panels and the window follow its signals.
class NxPageSession : public QObject
{
    Q_OBJECT

public:
    // loader: the view's; it outlives every save asked of it through here.
    explicit NxPageSession(NxLoader *loader, QObject *parent = nullptr);
    ~NxPageSession() override;

    // The document of the page on screen, or null before the first image.
    NxPageDocument *document() const { return doc; }
    NxPageHistory *history() const { return pages; }

    // A page arrived from the loader: its document (a new one, or the one
    // kept for the same image and file) becomes current, its lock is taken
    // and, for a new one, the journal of an earlier run is restored. page
    // may be null: the image has no ground truth yet.
    void open(const QImage &image, std::unique_ptr<NxGT> page);

    // Runs the command on the page on screen; false (and the command
    // deleted) when there is none or it is read-only.
    bool push(NxPageCommand *command);
    void undo();
    void redo();
    // Takes over a page that was read-only because another instance had it
    // open; true when it can be edited now. When the file changed meanwhile,
    // the page is read again instead.
    bool makeEditable();

    // Hands the page on screen to the loader when it has unsaved changes,
    // silently: the save before a move to another page.
    void save();
    // The user's save: as save(), and a note says what happened, also
    // when nothing was saved and why.
    void saveNow();
    // Asks for a save of every page with unsaved changes.
    void saveAll();
    // Writes the page on screen to another file; the page stays tied to its own.
    void saveCopy(const QString &xmlPath);
    // Drops the unsaved changes of every page (they stay on screen until the
    // page is read again).
    void discardAll();
    // Forgets the page on screen and its unsaved changes, before it is read again.
    void discardCurrent();

    // The file a page of image is saved into, as open() finds it once the
    // page is read: its own file, or the PAGE file of another tool it was
    // read from. Any thread.
    static QString savedFileOf(const QFileInfo &image);

    // Pages whose saves have been asked for and not yet ended.
    int pendingSaves() const;
    // Whether any page visited has changes not on disk.
    bool hasUnsavedPages() const;

signals:
    // A new page is current (null: none).
    void documentChangedSignal(mrk::NxPageDocument *document);
    // A save is about to read the pages: what is half done goes in first.
    void aboutToSaveSignal();
    // A save of a page's ground truth ended, whether it was written or not.
    void pageSavedSignal(mrk::NxSaveReport report);
    // A note for the user; milliseconds as the view's info label takes them.
    // An important note (a backup kept, a link replaced, a failure, a
    // restore) is never replaced by a lesser one before it was shown.
    void noteSignal(QString text, int milliseconds, bool important);

private:
    void setCurrent(NxPageDocument *next);
    void restoreJournal(NxPageDocument *document);
    void requestSave(NxPageDocument *document);
    void saveEnded(const NxSaveReport &report);
    void refused();

    NxLoader *loader;
    NxPageHistory *pages;
    NxPageDocument *doc = nullptr;
    // Who holds the page on screen when it is read-only ("user on host").
    QString holder;
    // The content type new regions were last given on any page; -1 = none yet.
    int lastRegionType = -1;
};

} // namespace mrk
