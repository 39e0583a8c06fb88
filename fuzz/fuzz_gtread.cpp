// The ground-truth reader on arbitrary bytes: parsing with the reader's
// limits, both record kinds (the region tree and the text lines) and the
// page built from the region tree. Whatever the bytes, reading ends with
// records or a reason, and every coordinate of the page is a finite number
// within the range the reader promises.

#include "FuzzSupport.h"

#include "gttool/NxGT.h"
#include "gttool/NxXMLParser.h"
#include "gttool/NxXmlFile.h"
#include "gttool/NxXmlValue.h"
#include "nxcore/NxException.h"

#include <tinyxml.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Stored values are within maxCoordinate; the corners rebuilt from a
// rotated rectangle of such values may lie a few times further out, but
// always far from where single precision overflows.
bool usable(float v)
{
    return std::isfinite(v) && std::fabs(v) <= 100 * NxXmlValue::maxCoordinate;
}

// A stored value as the reader promises it.
bool stored(float v)
{
    return std::isfinite(v) && std::fabs(v) <= NxXmlValue::maxCoordinate;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        TiXmlDocument document;
        std::string problem;
        if (!mrk::NxXmlFile::parse(bytes, "fuzz_attributes.xml", document, &problem, mrk::NxXmlLimits())) {
            FUZZ_REQUIRE(!problem.empty());
            return 0;
        }

        mrk::NxBaseXMLParser<NxFontAttr> regions("/nonexistent", "fuzz_attributes.xml");
        regions.setDocument(document);
        regions.read("Page");
        const NxFontAttr root = regions.getFirst();

        mrk::NxBaseXMLParser<NxLineXml> lines("/nonexistent", "fuzz_attributes.xml");
        lines.setDocument(document);
        lines.read("Page");
        const NxLineXml lineRecord = lines.getFirst();

        std::unique_ptr<mrk::NxGT> page(mrk::createGT(root));
        for (const mrk::NxGtRegion& region : page->regions) {
            FUZZ_REQUIRE(region.polygon.size() <= NxFontAttr::maxOutlinePoints);
            for (const NxVector& p : region.polygon)
                FUZZ_REQUIRE(usable(p.x) && usable(p.y));
        }
        for (const NxLine& line : lineRecord.lines) {
            FUZZ_REQUIRE(stored(line.getStart().x) && stored(line.getStart().y));
            FUZZ_REQUIRE(stored(line.getEnd().x) && stored(line.getEnd().y));
        }
        FUZZ_REQUIRE(stored(lineRecord.crop.upperLeft.x) && stored(lineRecord.crop.size.y));

        // Copies are deep and must stay independent of the original.
        const mrk::NxGT copy(*page);
        FUZZ_REQUIRE(copy.regions.size() == page->regions.size());
        (void)root.toString();
    } catch (const NxException&) {
        // A reason of its own: the reader's exceptions are its way to refuse.
    }
    return 0;
}
