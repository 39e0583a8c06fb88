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
    if (!active)
        return;
    active = false;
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
    QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qgetenv("DISPLAY");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    std::fprintf(stderr,
                 "glyphmark: cannot open the window: no display could be reached%s%s%s%s%s; "
                 "the batch commands need none, see glyphmark --help\n",
                 display.isEmpty() ? "" : " at ", display.constData(),
                 platform.isEmpty() ? "" : " (QT_QPA_PLATFORM=", platform.constData(),
                 platform.isEmpty() ? "" : ")");
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace mrk
