#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>

class QObject;

namespace mrk {

class NxListingRunner;
class NxLoaderPlace;

// The loader's requests in the order the interface thread asks for them:
// numbers each one in the caller's thread, takes them in one after the
// other in the loader thread, holds back those that wait for a folder
// listing (and every request behind them) and decides where each one goes.
// The loader starts the page it settles on.
class NxRequestQueue
{
public:
    // What the queue asks of the loader, in the loader thread.
    struct Hooks {
        // Whether an image is on screen (absolute navigation needs one with a file).
        std::function<bool()> showsImage;
        // A note for the view's info display (milliseconds).
        std::function<void(const QString& note, int time)> note;
        // The newest request settled on target: start loading it as request serial.
        std::function<void(quint64 serial, const QFileInfo& target, bool moveFolder)> start;
        // The newest request asks for nothing new: the page on its way, if
        // any, answers request serial.
        std::function<void(quint64 serial)> keep;
        // After every step: busy state and waiters.
        std::function<void()> settle;
    };

    // Requests run in context's thread (the loader thread).
    NxRequestQueue(QObject* context, NxLoaderPlace* place, NxListingRunner* lister, Hooks hooks);

    // Any thread: queue loading file; moveFolder makes it current and moves the folder.
    void load(const QFileInfo& file, bool moveFolder);
    // Any thread: number entries on in the folder listing; 0 reloads.
    void step(int number);
    // Any thread: entry index of the folder; -1 is the last.
    void at(int index);
    // Any thread: the first image of folder.
    void folder(const QDir& folder);

    // The newest request asked for so far (any thread).
    quint64 newest() const { return newestRequest.load(); }
    // The newest request the loader thread has taken in.
    quint64 taken() const { return takenRequest; }
    // Requests wait for a listing.
    bool waiting() const { return !parked.empty(); }
    // A load started without a request (a queued loadIntern) counts as the
    // newest request; its number.
    quint64 takeDirect();
    // A load was started as request serial.
    void started(quint64 serial) { takenRequest = qMax(takenRequest, serial); }

    // A new listing of scannedFolder is there: the requests that waited for it go on.
    void runParked(const QString& scannedFolder);

private:
    // A request as the interface thread queues it.
    struct Command {
        enum Kind { Load, Step, At, Folder };
        Kind kind = Load;
        quint64 serial = 0;
        QFileInfo file;         // Load
        bool moveFolder = true; // Load
        int number = 0;         // Step: entries to move; At: index, -1 the last
        QDir folder;            // Folder
    };
    void post(Command command);
    void runCommand(const Command& command, bool afterScan);
    void want(const QFileInfo& target, bool moveFolder);
    void park(const Command& command, const QString& folder);
    // The note for an index before the first (negative) or past the last entry.
    void reportFolderEnd(int index);

    QObject* context;
    NxLoaderPlace* place;
    NxListingRunner* lister;
    Hooks hooks;

    // Numbers every request; the newest one is the only one shown.
    std::atomic<quint64> newestRequest{0};

    // Loader thread only, from here on.
    std::deque<Command> parked;          // waiting for a listing, in order
    QFileInfo wantedFile;                // the target of the newest request taken in
    bool wantedMoveFolder = true;
    bool wantedChanged = false;          // not yet started
    quint64 takenRequest = 0;            // the newest request taken in so far
};

} // namespace mrk
