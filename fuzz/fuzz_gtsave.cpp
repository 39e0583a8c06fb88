// Saving a page into an existing ground-truth file with arbitrary bytes.
// The page is read from the file the way the loader reads it, changed the
// way a user would change it (a label, a text, a drawn region, a deleted
// region), and saved over the file. A save that reports success must leave
// a file that reads back with the page's regions, and no coordinate is ever
// written as "nan" or "inf".

#include "FuzzSupport.h"

#include "gttool/NxGT.h"
#include "gttool/NxXMLParser.h"
#include "gttool/NxXmlFile.h"
#include "loader/NxGtWriter.h"
#include "nxcore/NxException.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

QTemporaryDir* workDir = nullptr;

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The page of the file at path as the loader builds it.
std::unique_ptr<mrk::NxGT> readPage(const std::string& folder, const std::string& name, bool* parsed)
{
    TiXmlDocument document;
    *parsed = mrk::NxXmlFile::load(folder + "/" + name, name, document);
    NxFontAttr root;
    if (*parsed) {
        mrk::NxBaseXMLParser<NxFontAttr> regions(folder, name);
        regions.setDocument(document);
        regions.read("Page");
        root = regions.getFirst();
    }
    std::unique_ptr<mrk::NxGT> page(mrk::createGT(root));
    page->filename = "fuzz.png";
    return page;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Recovery copies of failed saves go below the data folder.
    workDir = new QTemporaryDir(QDir::tempPath() + "/glyphmark-fuzz-XXXXXX");
    qputenv("XDG_DATA_HOME", QFile::encodeName(workDir->filePath("data")));
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    QDir dir(workDir->filePath("page"));
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string name = "fuzz_attributes.xml";
    const QString path = dir.filePath("fuzz_attributes.xml");
    {
        QFile file(path);
        FUZZ_REQUIRE(file.open(QIODevice::WriteOnly));
        FUZZ_REQUIRE(file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()));
    }

    try {
        bool parsed = false;
        std::unique_ptr<mrk::NxGT> page = readPage(folder, name, &parsed);
        page->imageWidth = 400;
        page->imageHeight = 300;

        // The user's changes, chosen by the input's first byte.
        const unsigned choice = size ? data[0] : 0;
        if (!page->regions.empty()) {
            mrk::NxGtRegion& first = page->regions.front();
            if (choice & 1)
                first.contentType = 1 + int(choice % 6);
            if (choice & 2)
                first.text = "changed";
            if (choice & 4)
                first.polygon = {NxVector(1, 1), NxVector(30, 1), NxVector(30, 9), NxVector(1, 9)};
            if ((choice & 8) && page->regions.size() > 1)
                page->regions.erase(page->regions.begin() + 1);
        }
        if (choice & 16) {
            mrk::NxGtRegion drawn(std::vector<NxVector>{NxVector(5, 5), NxVector(50, 8), NxVector(20, 40)}, 0);
            drawn.contentType = 2;
            page->regions.push_back(drawn);
        }
        if (choice & 32)
            page->paperType = 1;

        mrk::NxGtWriter writer(*page, path);
        if (!writer.write())
            return 0;

        // What was written must come back.
        TiXmlDocument written;
        std::string problem;
        FUZZ_REQUIRE(mrk::NxXmlFile::load(folder + "/" + name, name, written, &problem));
        bool again = false;
        std::unique_ptr<mrk::NxGT> reread = readPage(folder, name, &again);
        FUZZ_REQUIRE(again);
        FUZZ_REQUIRE(reread->regions.size() == page->regions.size());

        // A second save, as the page makes it after the first: by the map of
        // the file that save handed back, without a parse of the file.
        page->source = writer.writtenSource();
        page->fileDigest = writer.writtenDigest();
        page->fileMap = writer.writtenMap();
        const std::vector<int> words = writer.writtenSourceWords();
        FUZZ_REQUIRE(words.size() == page->regions.size());
        for (size_t i = 0; i < page->regions.size(); ++i)
            page->regions[i].sourceWord = words[i];
        if (!page->regions.empty()) {
            mrk::NxGtRegion& last = page->regions.back();
            if (choice & 64)
                last.text = "a<b>&\"c'";
            else
                last.contentType = 1 + int(choice % 5);
            if (choice & 128)
                last.polygon = {NxVector(2, 2), NxVector(40, 2), NxVector(40, 12), NxVector(2, 12)};
        }
        mrk::NxGtWriter second(*page, path);
        if (second.write()) {
            bool third = false;
            std::unique_ptr<mrk::NxGT> back = readPage(folder, name, &third);
            FUZZ_REQUIRE(third);
            FUZZ_REQUIRE(back->regions.size() == page->regions.size());
            // A text is read back as one word: the one written holds no space.
            for (size_t i = 0; i < page->regions.size(); ++i)
                FUZZ_REQUIRE(back->regions[i].text == page->regions[i].text);
        }

        QFile file(path);
        FUZZ_REQUIRE(file.open(QIODevice::ReadOnly));
        const std::string text = lower(file.readAll().toStdString());
        if (lower(bytes).find("nan") == std::string::npos && lower(bytes).find("inf") == std::string::npos) {
            for (const char* bad : {"=\"nan", "=\"-nan", "=\"inf", "=\"-inf"})
                FUZZ_REQUIRE(text.find(bad) == std::string::npos);
        }
    } catch (const NxException&) {
        // Refusing a file with the reader's exception is a valid answer.
    }
    return 0;
}
