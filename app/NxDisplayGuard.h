#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace mrk {

// Held while the application object connects to the display. Qt ends a
// program whose display cannot be reached with an abort and a screen of
// plugin advice; in its place the user reads one line and the exit status
// is 1. The warnings Qt gives meanwhile are kept back and passed on only
// when the connection was made.
//
//   NxDisplayGuard guard;
//   QApplication app(argc, argv);
//   guard.release();
class NxDisplayGuard
{
public:
    NxDisplayGuard();
    ~NxDisplayGuard();
    NxDisplayGuard(const NxDisplayGuard&) = delete;
    NxDisplayGuard& operator=(const NxDisplayGuard&) = delete;

    // The display is there: the handler before is back and gets the kept warnings.
    void release();

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    struct Kept {
        QtMsgType type;
        QByteArray category;
        QString message;
    };
    static std::vector<Kept> kept;
    static QtMessageHandler previous;
    bool active = true;
};

} // namespace mrk
