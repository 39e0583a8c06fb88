#pragma once

// Shared by the fuzz targets: a quiet Qt and a failure that the fuzzer
// records as a crash with its input.

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Trace output of the code under test would drown the fuzzer's own.
inline void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(msg));
        std::abort();
    }
}

// Makes the application object once; some image plugins need it.
inline void initQt(int* argc, char*** argv)
{
    qInstallMessageHandler(quietMessages);
    static QCoreApplication* app = nullptr;
    if (!app && !QCoreApplication::instance())
        app = new QCoreApplication(*argc, *argv);
}

// A broken promise of the code under test: reported like a crash.
#define FUZZ_REQUIRE(condition)                                                          \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "requirement failed: %s (%s:%d)\n", #condition, __FILE__, \
                         __LINE__);                                                      \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

} // namespace fuzz
