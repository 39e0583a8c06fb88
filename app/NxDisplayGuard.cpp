/*
 * Stores Qt's non-fatal messages while the guard is active, then replays them through the handler
 * that was installed before. A fatal message instead prints one line and ends the process with
 * status 1. Qt calls a plain function with no object, so the store and the earlier handler are
 * static and guards must not overlap.
 */
#include "app/NxDisplayGuard.h"

#include <cstdio>
#include <cstdlib>

namespace mrk {

std::vector<NxDisplayGuard::Kept> NxDisplayGuard::kept;
QtMessageHandler NxDisplayGuard::previous = nullptr;

NxDisplayGuard::NxDisplayGuard()
{
    kept.clear();
    previous = qInstallMessageHandler(&NxDisplayGuard::handle);
}

NxDisplayGuard::~NxDisplayGuard()
{
    release();
}

void NxDisplayGuard::release()
{
    // The destructor comes here again after an explicit release and must not replay twice.
    if (!active)
        return;
    active = false;
    // Restored before the replay, so a message raised meanwhile cannot grow the list being walked.
    qInstallMessageHandler(previous);
    for (const Kept& each : kept) {
        const QMessageLogContext context(nullptr, 0, nullptr, each.category.constData());
        if (previous)
            previous(each.type, context, each.message);
        else
            std::fprintf(stderr, "%s\n", each.message.toLocal8Bit().constData());
    }
    kept.clear();
}

void NxDisplayGuard::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        kept.push_back({type, QByteArray(context.category ? context.category : "default"), message});
        return;
    }
    // Qt's own first word on the platform says why, e.g. "could not connect
    // to display :7"; the line reads the same without it.
    QString why;
    for (const Kept& each : kept) {
        if (each.category.startsWith("qt.qpa")) {
            why = each.message.section('\n', 0, 0).trimmed();
            break;
        }
    }
    QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qgetenv("DISPLAY");
    if (why.isEmpty())
        why = display.isEmpty() ? QString("no display") : "no display at " + QString::fromLocal8Bit(display);
    std::fprintf(stderr,
                 "glyphmark: cannot open the window (%s); the batch commands need no display, "
                 "see glyphmark --help\n",
                 why.toLocal8Bit().constData());
    // _Exit runs no destructors or exit handlers and may leave streams unflushed.
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace mrk
