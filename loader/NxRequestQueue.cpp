/*
 * Turns navigation requests from any thread into page loads in the loader thread. The public calls
 * wrap their arguments in a Command and post numbers it; runCommand later works out a target,
 * which want records, and only a command whose number is still the newest hands it to hooks.start.
 * A command that needs a fresh listing goes to parked, where later ones line up behind it until
 * runParked replays them. Apart from the atomic newestRequest, the changing state here belongs to
 * the loader thread.
 */
#include "loader/NxRequestQueue.h"

#include "loader/NxFolderStep.h"
#include "loader/NxListingRunner.h"
#include "loader/NxLoaderPlace.h"
#include "pagexml/NxMetsWorkspace.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <utility>

namespace mrk {

NxRequestQueue::NxRequestQueue(QObject* context, NxLoaderPlace* place, NxListingRunner* lister, Hooks hooks)
    : context(context)
    , place(place)
    , lister(lister)
    , hooks(std::move(hooks))
{
}

void NxRequestQueue::load(const QFileInfo& target, bool moveFolder)
{
    Command command;
    command.kind = Command::Load;
    command.file = target;
    command.moveFolder = moveFolder;
    post(command);
}

void NxRequestQueue::step(int number)
{
    Command command;
    command.kind = Command::Step;
    command.number = number;
    post(command);
}

void NxRequestQueue::at(int index)
{
    Command command;
    command.kind = Command::At;
    command.number = index;
    post(command);
}

void NxRequestQueue::folder(const QDir& newDir)
{
    Command command;
    command.kind = Command::Folder;
    // Made absolute in the caller's thread; the new QDir carries only the path, not the name
    // filters or sorting of newDir.
    command.folder = QDir(newDir.absolutePath());
    post(command);
}

quint64 NxRequestQueue::takeDirect()
{
    // Commands posted earlier but not yet run now fail the comparison with newestRequest in
    // runCommand, so they start no load of their own.
    return ++newestRequest;
}

void NxRequestQueue::post(Command command)
{
    // Numbered here, in the caller's thread: a load running in the loader
    // thread sees at once that it has been overtaken.
    command.serial = ++newestRequest;
    QMetaObject::invokeMethod(
        context, [this, command]() { runCommand(command, false); }, Qt::QueuedConnection);
}

void NxRequestQueue::runCommand(const Command& command, bool afterScan)
{
    // A replayed command can have an older number than those taken in since, so the maximum keeps
    // takenRequest from going back.
    takenRequest = qMax(takenRequest, command.serial);
    // Requests are answered in order: one waiting for a listing holds back
    // those behind it.
    if (!afterScan && !parked.empty()) {
        parked.push_back(command);
        hooks.settle();
        return;
    }

    const NxFolderListing& listing = lister->listing();
    NxFolderStep::Decision next;
    QString folder;
    switch (command.kind) {
    case Command::Load:
        // An OCR-D workspace opens on its first page.
        want(NxMetsWorkspace::pageToOpen(command.file), command.moveFolder);
        break;

    case Command::Step: {
        QFileInfo start;
        if (!place->stepStart(&start))
            break;
        folder = start.absolutePath();
        place->setDir(start.absoluteDir());
        next = NxFolderStep::relative(start, command.number, listing, afterScan);
        break;
    }

    case Command::At:
        // An image whose file has vanished (or that never had one) has no
        // place in a folder; only an explicit folder choice moves on from it.
        if (!place->indexFolder(hooks.showsImage(), &folder))
            break;
        next = NxFolderStep::absolute(folder, command.number, listing, afterScan);
        break;

    case Command::Folder:
        if (const QFileInfo page = NxMetsWorkspace::pageToOpen(QFileInfo(command.folder.absolutePath())); !page.isDir()) {
            want(page, true);
            break;
        }
        folder = command.folder.absolutePath();
        next = NxFolderStep::firstOf(folder, listing, afterScan);
        // The place moves only once an image is found: a folder without images, or one still to be
        // listed, leaves it alone.
        if (next.kind == NxFolderStep::Decision::Show)
            place->setDir(command.folder);
        break;
    }

    switch (next.kind) {
    case NxFolderStep::Decision::Show:
        if (next.listNow)
            lister->refresh(folder);
        if (next.listSoon)
            lister->refreshSoon(folder);
        want(next.target, true);
        break;
    case NxFolderStep::Decision::WaitForList:
        // Returns without start or keep, because the command is not answered until runParked runs
        // it again.
        park(command, folder);
        return;
    case NxFolderStep::Decision::PastTheEnd:
        reportFolderEnd(next.index);
        break;
    case NxFolderStep::Decision::NoImages:
        // The notes keep the loader's translations.
        hooks.note(QCoreApplication::translate("mrk::NxImageLoader", "%1\n does not contain any image").arg(folder),
                   4000);
        break;
    case NxFolderStep::Decision::Nothing:
        break;
    }

    // With steps 5, 6 and 7 queued together, 5 and 6 only record their targets and 7 starts the
    // load. If 7 runs past the end, wantedChanged is still set from 6, so the target of 6 is
    // loaded under number 7.
    if (command.serial == newestRequest.load()) {
        if (wantedChanged) {
            wantedChanged = false;
            hooks.start(command.serial, wantedFile, wantedMoveFolder);
        } else {
            hooks.keep(command.serial);
        }
    }
    hooks.settle();
}

void NxRequestQueue::want(const QFileInfo& target, bool moveFolder)
{
    place->setNavFile(target);
    wantedFile = target;
    wantedMoveFolder = moveFolder;
    wantedChanged = true;
}

void NxRequestQueue::park(const Command& command, const QString& folder)
{
    parked.push_back(command);
    lister->refresh(folder);
    hooks.settle();
}

void NxRequestQueue::runParked(const QString& scannedFolder)
{
    std::deque<Command> waiting;
    // Emptied first, since runCommand without afterScan would put a command straight back while
    // parked holds anything. If B of A, B, C has to wait anew, it lands in parked and C is put
    // behind it, which keeps the order.
    waiting.swap(parked);
    while (!waiting.empty()) {
        const Command command = waiting.front();
        waiting.pop_front();
        if (!parked.empty()) {
            parked.push_back(command);
            continue;
        }
        // The listing was just made, so the ones that waited for it trust it.
        runCommand(command, lister->listing().isOf(scannedFolder));
    }
}

void NxRequestQueue::reportFolderEnd(int index)
{
    if (index < 0)
        hooks.note(QCoreApplication::translate("mrk::NxImageLoader", "You have reached the beginning"), 1000);
    else
        hooks.note(QCoreApplication::translate("mrk::NxImageLoader", "You have reached the end"), 1000);
}

} // namespace mrk
