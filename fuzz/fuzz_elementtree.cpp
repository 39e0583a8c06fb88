// Pages are read from a tree libxml2 builds when it reads the text plainly,
// and from TinyXML's tree otherwise. For every text the first tree is built
// for, TinyXML must read the text too, and the records of both trees (both
// kinds, as they would be written, or the exception's message) must be the
// same.

#include "FuzzSupport.h"

#include "../tests/gttool/ElementTreeCheck.h"

#include "gttool/NxElementTree.h"
#include "gttool/NxXmlFile.h"
#include "nxcore/NxUtf8.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The reader hands on only UTF-8 text without zero bytes, its line ends made "\n".
bool readerText(const std::string &text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    for (size_t i = 0; i < text.size();) {
        if (p[i] == 0 || p[i] == '\r')
            return false;
        char32_t c = 0;
        const int n = mrk::NxUtf8::sequence(p + i, text.size() - i, &c);
        if (n <= 0)
            return false;
        i += size_t(n);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    if (!readerText(text))
        return 0;
    mrk::NxElementTree tree;
    if (!tree.build(text.data(), text.size(), 1000))
        return 0;
    // What the tree is built for keeps the reader's limits.
    int mostAttributes = 0;
    FUZZ_REQUIRE(mrk::NxXmlFile::nestingDepth(text, mrk::NxXmlFile::maxDepth, &mostAttributes)
                 <= mrk::NxXmlFile::maxDepth);
    FUZZ_REQUIRE(mostAttributes <= 1000);
    TiXmlDocument doc;
    FUZZ_REQUIRE(elementtree_check::parseWithTinyXml(text, doc));
    FUZZ_REQUIRE(elementtree_check::recordsOf(tree) == elementtree_check::recordsOf(doc));
    return 0;
}
