#include "gttool/NxXmlFile.h"

#include "gttool/NxElementTree.h"
#include "gttool/NxPageFrame.h"
#include "gttool/NxXmlDoctype.h"
#include "gttool/NxXmlEncoding.h"
#include "gttool/NxXmlNesting.h"
#include "nxcore/NxAtomicFile.h"
#include "nxcore/NxException.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <QString>

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <memory>

namespace mrk {

namespace {

// Zeros behind the text handed to the parser: one more than the longest
// step TinyXML takes over a multi-byte character, so that a step from the
// last byte of the text still lands on a zero.
const size_t parsePadding = 8;

std::string megabytesText(long long bytes)
{
    const long long mb = 1024 * 1024;
    if (bytes >= 10 * mb || bytes % mb == 0)
        return std::to_string((bytes + mb / 2) / mb) + " MB";
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f MB", double(bytes) / double(mb));
    return text;
}

} // namespace

NxXmlFile::Limits NxXmlFile::configuredLimits()
{
    Limits limits;
    const QSettings settings;
    bool ok = false;
    const long long megabytes = settings.value("NxLoader/maxGtFileMB").toLongLong(&ok);
    if (ok && megabytes > 0 && megabytes < (1LL << 40))
        limits.maxBytes = megabytes * 1024 * 1024;
    const int attributes = settings.value("NxLoader/maxAttributes").toInt(&ok);
    if (ok && attributes > 0)
        limits.maxAttributes = attributes;
    return limits;
}

bool NxXmlFile::parse(const std::string& bytes, const std::string& name, TiXmlDocument& doc, std::string* problem)
{
    return parse(bytes, name, doc, problem, configuredLimits());
}

bool NxXmlFile::parse(const std::string& bytes, const std::string& name, TiXmlDocument& doc,
                      std::string* problem, const Limits& limits)
{
    std::string own;
    own.reserve(bytes.size() + parsePadding);
    own.assign(bytes);
    return parseOwned(std::move(own), name, doc, problem, limits);
}

bool NxXmlFile::parseForReading(const std::string& bytes, const std::string& name, NxElementTree& tree,
                                TiXmlDocument& doc, std::string* problem)
{
    tree.clear();
    std::string own;
    own.reserve(bytes.size() + parsePadding);
    own.assign(bytes);
    return parseOwned(std::move(own), name, doc, problem, configuredLimits(), &tree);
}

bool NxXmlFile::parseOwned(std::string&& bytes, const std::string& name, TiXmlDocument& doc,
                           std::string* problem, const Limits& limits, NxElementTree* tree)
{
    doc.Clear();
    auto fail = [problem](const std::string& why) {
        if (problem)
            *problem = why;
        return false;
    };
    if (problem)
        problem->clear();

    if (static_cast<long long>(bytes.size()) > limits.maxBytes) {
        return fail("it is " + megabytesText(static_cast<long long>(bytes.size())) + ", more than the "
                    + megabytesText(limits.maxBytes) + " that the setting \"NxLoader/maxGtFileMB\" allows");
    }

    // Whether the text parsed below is still the bytes as stored: a
    // conversion of the encoding alone changes the length of any text it
    // changes, one of the line ends could make up for that.
    const size_t storedSize = bytes.size();
    const bool storedLineEnds = tree && tree->recordPlaces && std::memchr(bytes.data(), '\r', bytes.size()) == nullptr;
    std::string text = NxXmlEncoding::normalizeLineEnds(NxXmlEncoding::toUtf8(std::move(bytes)));
    // A file cut off by a crash or a full disk may end in the middle of a
    // multi-byte character.
    if (NxXmlEncoding::endsInsideCharacter(text))
        return fail("it ends in the middle of a character, so it was cut off while it was written");
    // The parser would take broken characters and zero bytes into the page
    // (and stop reading at a zero byte without a word), and saving would
    // write them back into a file that no longer reads.
    const size_t invalid = NxXmlEncoding::firstInvalidByte(text);
    if (invalid != std::string::npos) {
        const long long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(invalid), '\n');
        return fail(std::string(text[invalid] == '\0' ? "it holds a zero byte" : "it holds a byte that is not UTF-8 text")
                    + " at line " + std::to_string(line) + ", so it is damaged");
    }

    size_t doctype = 0;
    const size_t doctypeStop = NxXmlDoctype::end(text, doctype);
    // The entities a document type declares are looked at below.
    std::string declared;
    if (doctypeStop != std::string::npos) {
        declared = text;
        text.erase(doctype, doctypeStop - doctype);
    }
    int mostAttributes = 0;
    size_t startTags = 0;
    if (NxXmlNesting::depth(text, maxDepth, &mostAttributes, &startTags) > maxDepth) {
        throw NxXMLException("The xml file at " + name
                                 + " cannot be parsed, since its elements are nested more than "
                                 + std::to_string(maxDepth) + " levels deep.",
                             __LINE__, __FILE__);
    }
    if (mostAttributes > limits.maxAttributes) {
        return fail("an element has " + std::to_string(mostAttributes) + " attributes, more than the "
                    + std::to_string(limits.maxAttributes) + " that the setting \"NxLoader/maxAttributes\" allows");
    }

    // Measured first: libxml2 compares every attribute of an element with
    // every other, which for a hostile file of 100,000 attributes on one
    // element takes seconds.
    if (tree && tree->build(text.data(), text.size(), limits.maxAttributes, startTags)) {
        tree->placesAreStored = !tree->places.empty() && storedLineEnds && text.size() == storedSize
                                && doctypeStop == std::string::npos;
        return true;
    }

    std::string expanded;
    std::string refused;
    if (NxXmlDoctype::expandEntities(declared.empty() ? text : declared, &expanded, &refused)) {
        if (!refused.empty())
            return fail(refused);
        text = NxXmlEncoding::normalizeLineEnds(std::move(expanded));
    }
    std::string().swap(declared);

    // TinyXML steps over a multi-byte character by the length its first byte
    // announces, without looking for the end of the text first: a broken
    // character near the end would make it read past the terminating zero.
    // The zeros behind the text keep every such step inside the buffer.
    text.append(parsePadding, '\0');
    // Texts keep their white space: a file saved again keeps it too.
    TiXmlBase::SetCondenseWhiteSpace(false);
    // Tracking rows and columns costs the parser a tenth of its time, and
    // only the message for a broken file needs them: such a file is parsed
    // a second time with tracking on.
    const int tabSize = doc.TabSize();
    doc.SetTabSize(0);
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    doc.SetTabSize(tabSize);
    if (doc.Error() && tabSize > 0) {
        doc.Clear();
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    }
    if (doc.Error()) {
        std::string desc = doc.ErrorDesc();
        while (!desc.empty() && desc.back() == '.')
            desc.pop_back();
        std::string why = "it is not well-formed XML (" + desc + " at line " + std::to_string(doc.ErrorRow())
                          + ", column " + std::to_string(doc.ErrorCol()) + ")";
        if (doc.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
            const bool blank = text.find_first_not_of(std::string(" \t\r\n\0", 5)) == std::string::npos;
            why = blank ? "it is empty" : "it holds no XML";
        }
        doc.Clear();
        return fail(why);
    }
    return true;
}

bool NxXmlFile::load(const std::string& path, const std::string& name, TiXmlDocument& doc, std::string* problem,
                     std::string* digest)
{
    return loadInto(path, name, nullptr, doc, problem, digest);
}

bool NxXmlFile::loadForReading(const std::string& path, const std::string& name, NxElementTree& tree,
                               TiXmlDocument& doc, std::string* problem, std::string* digest)
{
    tree.clear();
    return loadInto(path, name, &tree, doc, problem, digest);
}

bool NxXmlFile::loadInto(const std::string& path, const std::string& name, NxElementTree* tree, TiXmlDocument& doc,
                         std::string* problem, std::string* digest)
{
    if (problem)
        problem->clear();
    if (digest)
        digest->clear();
    // The path's bytes as they are, also when they are not UTF-8 (see NxRawName).
    const QString fileName = NxRawName::decode(QByteArray::fromStdString(path));
    const NxRawFile::Info info = NxRawFile::info(fileName);
    if (!info.exists && !info.symLink)
        return false;
    auto fail = [problem](const std::string& why) {
        if (problem)
            *problem = why;
        return false;
    };
    // Only plain files: a pipe or device named like a ground-truth file would
    // block the reading thread or never end.
    if (!info.file)
        return fail(info.exists ? "it is not a regular file" : "it is a link to a file that does not exist");

    // Refused before a single byte is read: the limit is there to keep the
    // memory of a huge file out of the program.
    const Limits limits = configuredLimits();
    if (info.size > limits.maxBytes) {
        return fail("it is " + megabytesText(info.size) + ", more than the " + megabytesText(limits.maxBytes)
                    + " that the setting \"NxLoader/maxGtFileMB\" allows");
    }

    QString why;
    const std::unique_ptr<QFile> file = NxRawFile::openForReading(fileName, &why);
    if (!file)
        return fail("it cannot be opened for reading (" + why.toStdString() + ")");
    // One byte more than measured tells a file that grew since; the buffer
    // is made as large as asked for, so never ask for more. Room for the
    // parser's padding spares a copy of the whole text later.
    const long long asked = std::min(limits.maxBytes, static_cast<long long>(info.size)) + 1;
    std::string bytes;
    bytes.reserve(size_t(asked) + parsePadding);
    auto readMore = [&file, &bytes](long long most) {
        const size_t had = bytes.size();
        bytes.resize(had + size_t(most));
        const qint64 got = file->read(&bytes[had], most);
        bytes.resize(had + size_t(std::max<qint64>(got, 0)));
    };
    readMore(asked);
    if (!file->atEnd() && static_cast<long long>(bytes.size()) <= limits.maxBytes)
        readMore(limits.maxBytes + 1 - static_cast<long long>(bytes.size()));
    if (file->error() != QFileDevice::NoError)
        return fail("it cannot be read (" + file->errorString().toStdString() + ")");
    // Of the bytes about to be parsed: they are what edits of the page start from.
    if (digest && static_cast<long long>(bytes.size()) <= limits.maxBytes && file->atEnd()) {
        *digest = QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                           QCryptographicHash::Sha1)
                      .toHex()
                      .toStdString();
    }
    return parseOwned(std::move(bytes), name, doc, problem, limits, tree);
}

bool NxXmlFile::save(const TiXmlDocument& doc, const std::string& path, std::string* why)
{
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return save(printer.Str(), path, why);
}

bool NxXmlFile::save(const std::string& bytes, const std::string& path, std::string* why)
{
    QString error;
    const bool saved = NxAtomicFile::write(NxRawName::decode(QByteArray::fromStdString(path)),
                                           QByteArray::fromStdString(bytes), &error);
    if (!saved && why)
        *why = error.toStdString();
    return saved;
}

int NxXmlFile::nestingDepth(const std::string& bytes, int limit, int* mostAttributes, size_t* startTags)
{
    return NxXmlNesting::depth(bytes, limit, mostAttributes, startTags);
}

void NxXmlFile::makeFrame(TiXmlDocument& doc, const std::string& pcGtsId, const std::string& creator)
{
    NxPageFrame::make(doc, pcGtsId, creator);
}

std::string NxXmlFile::storable(const std::string& raw)
{
    return NxXmlEncoding::storable(raw);
}

void NxXmlFile::stampLastChange(NxXmlPatch& patch)
{
    NxPageFrame::stampLastChange(patch);
}

std::string NxXmlFile::pcGtsIdFor(const std::string& name)
{
    return NxPageFrame::pcGtsIdFor(name);
}

} // namespace mrk
