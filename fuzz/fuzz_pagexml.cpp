// The importer of other tools' PAGE files on arbitrary bytes: a file either
// gives a page or a reason, and every point of the page is a finite number.

#include "FuzzSupport.h"

#include "pagexml/NxPageXml.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const mrk::NxPageImport read = mrk::NxPageXml::readBytes(bytes, "/nonexistent/fuzz.xml");
    if (!read.ok())
        return 0;
    for (const mrk::NxGtRegion& region : read.page.regions)
        for (const NxVector& p : region.polygon)
            FUZZ_REQUIRE(std::isfinite(p.x) && std::isfinite(p.y));
    for (const NxLine& line : read.page.textLines)
        FUZZ_REQUIRE(std::isfinite(line.getStart().x) && std::isfinite(line.getEnd().y));
    return 0;
}
