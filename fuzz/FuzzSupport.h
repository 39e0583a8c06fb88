#pragma once

// Shared by the fuzz targets: a quiet Qt and a failure that the fuzzer
// records as a crash with its input.

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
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

// Reads a fuzz input front to back; past its end every read gives 0.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : data(data), size(size) {}
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // A big-endian number of the next bytes.
    uint32_t number(int bytes)
    {
        uint32_t n = 0;
        for (int i = 0; i < bytes; ++i)
            n = (n << 8) | byte();
        return n;
    }
    bool done() const { return at >= size; }
    // What is left of the input.
    QByteArray rest() const
    {
        return at < size ? QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(size - at)) : QByteArray();
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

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
