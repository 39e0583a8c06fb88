// Image files through the loaders' decode path, with an allocation limit as
// the loaders set one: a file either decodes within the limit or is refused;
// it never takes more memory than the limit allows.

#include "FuzzSupport.h"

#include "loader/NxImageRead.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstddef>
#include <cstdint>

namespace {

// Lower than the program's limit so that the fuzzer's memory ceiling is not
// reached by images the limit lets through.
const int fuzzAllocationLimitMb = 64;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initQt(argc, argv);
    QImageReader::setAllocationLimit(fuzzAllocationLimitMb);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QString problem;
    const QImage image = mrk::NxImageRead::read(reader, &problem);
    if (!image.isNull()) {
        FUZZ_REQUIRE(problem.isEmpty());
        FUZZ_REQUIRE(mrk::NxImageRead::decodedBytes(image.size(), image.format())
                     <= qint64(fuzzAllocationLimitMb) * 1024 * 1024);
    }
    return 0;
}
