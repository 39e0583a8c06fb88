// Which library finds where each element of a ground-truth file lies, so that
// a save can patch those bytes and copy the rest unchanged. Both candidates
// read the same UTF-8 text and must report, for every element in document
// order, the byte offsets of its start tag and of its end. The figures are
// ratios to parsing the same text with TinyXML, which every save does anyway.

#include <QElapsedTimer>
#include <QString>
#include <QXmlStreamReader>

#include <tinyxml.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Both offsets are bytes into the UTF-8 text and form a half-open range, so end minus start is the
// element's full length. For "<a/>" at the very beginning of a text the span is {0, 4}. The end
// stays 0 until the parser reports the matching end tag.
struct Span
{
    size_t start = 0; // '<' of the start tag
    size_t end = 0;   // after the end tag (or "/>")
};

// Lays the words out 40 to a row: word 41 gets x = 10 + 1 * 30 = 40 and y = 10 + 1 * 20 = 30. The
// umlaut takes two bytes in UTF-8 but one UTF-16 unit, so byte and unit offsets drift apart by one
// more with every word. Each word adds nine elements.
std::string word(int i)
{
    const int x = 10 + (i % 40) * 30;
    const int y = 10 + (i / 40) * 20;
    auto n = [](int v) { return std::to_string(v); };
    return "                <AttrRegion area=\"200\" attrType=\"1\" confidence=\"0.93\" fontType=\"2\" text=\"w\xc3\xb6rd" + n(i)
           + " and more\">\n                    <minAreaRect>\n"
             "                        <Point x=\"" + n(x) + "\" y=\"" + n(y) + "\" />\n"
             "                        <Point x=\"" + n(x + 20) + "\" y=\"" + n(y) + "\" />\n"
             "                        <Point x=\"" + n(x + 20) + "\" y=\"" + n(y + 10) + "\" />\n"
             "                        <Point x=\"" + n(x) + "\" y=\"" + n(y + 10) + "\" />\n"
             "                    </minAreaRect>\n                    <!-- checked -->\n"
             "                    <BBRect>\n                        <Point x=\"" + n(x) + "\" y=\"" + n(y) + "\" />\n"
             "                        <Point x=\"" + n(x + 20) + "\" y=\"" + n(y + 10) + "\" />\n"
             "                    </BBRect>\n                </AttrRegion>\n";
}

// Wraps the words in nine elements of its own, so page(100) holds 9 + 100 * 9 = 909. The CDATA
// section carries "<as>", which is text and must not be counted as an element.
std::string page(int words)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<?xml-stylesheet type=\"text/xsl\" href=\"page.xsl\"?>\n"
                    "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2010-03-19\">\n"
                    "    <Metadata><Creator>bench</Creator><Created>2012-10-05T14:03:11</Created>"
                    "<LastChange>2012-10-05T14:03:11</LastChange></Metadata>\n"
                    "    <Page imageFilename=\"bench-1.png\" imageHeight=\"3000\" imageWidth=\"2000\">\n"
                    "        <AttrRegion attrType=\"4\" fontType=\"0\">\n            <AttrRegion attrType=\"2\" fontType=\"0\">\n";
    for (int i = 0; i < words; ++i)
        s += word(i);
    s += "            </AttrRegion>\n        </AttrRegion>\n"
         "        <nxTextLines cropH=\"10\" cropW=\"10\" cropX=\"0\" cropY=\"0\"><![CDATA[ kept <as> is ]]></nxTextLines>\n"
         "    </Page>\n</PcGts>\n";
    return s;
}

// TinyXML: the reference every save pays already.
size_t tinyxmlElements(const std::string& text)
{
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    size_t count = 0;
    // Held in a std::function because the lambda has to call itself for the children of each
    // element.
    std::function<void(const TiXmlNode*)> walk = [&](const TiXmlNode* node) {
        for (const TiXmlElement* e = node->FirstChildElement(); e; e = e->NextSiblingElement()) {
            ++count;
            walk(e);
        }
    };
    walk(&doc);
    // A text with a parse error counts as 0 elements, not as the part read before the error.
    return doc.Error() ? 0 : count;
}

// libxml2's SAX parser: offsets come straight from the parser's input.
struct SaxState
{
    xmlParserCtxtPtr ctxt = nullptr;
    // Borrowed from the caller, so the string has to outlive the parse.
    const std::string* text = nullptr;
    // Filled in the order of the start tags, which is document order.
    std::vector<Span> spans;
    // Places in spans of the elements not yet closed, the innermost at the back. Indices stay
    // valid when spans grows and moves its storage; pointers would not.
    std::vector<size_t> open;
};

void saxStart(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
              const xmlChar**)
{
    SaxState* s = static_cast<SaxState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    // Called before the tag's '>' or "/>" is consumed; attribute values never
    // hold a literal '<', so the last one before here opens the tag.
    const size_t here = size_t(xmlByteConsumed(s->ctxt));
    const size_t lt = s->text->rfind('<', here);
    // The size before the push is the index the new span is about to get.
    s->open.push_back(s->spans.size());
    s->spans.push_back(Span{lt, 0});
}

void saxEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    SaxState* s = static_cast<SaxState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    // End tags close the innermost open element first, so the back of the stack names the span to
    // complete. A self-closing element gets both calls too and needs no case of its own.
    s->spans[s->open.back()].end = size_t(xmlByteConsumed(s->ctxt));
    s->open.pop_back();
}

// Keeps parser messages out of the printed tables; failure is read from wellFormed instead.
void silent(void*, xmlErrorPtr) {}

std::vector<Span> libxml2Spans(const std::string& text)
{
    SaxState state;
    state.text = &text;
    xmlSAXHandler sax{};
    // Fills in the default SAX2 handlers first; the assignments below then replace some, so this
    // call has to precede them. With the element handlers replaced and the text handlers null, no
    // tree of elements is built, while declarations are still handled.
    xmlSAXVersion(&sax, 2);
    sax.startElementNs = saxStart;
    sax.endElementNs = saxEnd;
    sax.characters = nullptr;
    sax.ignorableWhitespace = nullptr;
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
    sax.cdataBlock = nullptr;
    sax.serror = silent;
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(text.data(), int(text.size()));
    // Copies the handlers into the structure the context already owns. Pointing the context at the
    // local variable would leave it to free memory it did not allocate.
    std::memcpy(ctxt->sax, &sax, sizeof(sax));
    // The default handlers of the document type declaration expect the parser as their context.
    ctxt->_private = &state;
    state.ctxt = ctxt;
    // The encoding named in the file is ignored because the text handed in is already UTF-8,
    // whatever its declaration says. The other options forbid network access and lift the parser's
    // built-in size limits.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
    xmlParseDocument(ctxt);
    const bool ok = ctxt->wellFormed;
    // Freeing the context does not free the document, which the default handlers may have created,
    // so it is released separately and while the context can still be read.
    if (ctxt->myDoc)
        xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
    // A text that is not well formed gives an empty list, never the spans collected up to the
    // error.
    return ok ? state.spans : std::vector<Span>();
}

// QXmlStreamReader counts offsets in UTF-16 units of the decoded text; they
// are turned back into bytes of the UTF-8 text as the events come.
std::vector<Span> qtSpans(const std::string& text)
{
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    QXmlStreamReader reader(decoded);
    // With this off, a prefix is just part of the name, so an undeclared one does not stop the
    // reader.
    reader.setNamespaceProcessing(false);
    std::vector<Span> spans;
    std::vector<size_t> open;
    // units and bytes mark the same position, once in the decoded string and once in the UTF-8
    // text, and move on together.
    qint64 units = 0;
    size_t bytes = 0;
    // Only walks forward from where the last call stopped, so the whole text is passed once.
    // Targets must therefore come in rising or equal order, as the reader's events do.
    auto toBytes = [&](qint64 target) {
        while (units < target && bytes < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[bytes]);
            // The lead byte tells the length of the sequence: 0xC3 starts two bytes, 0xE2 three.
            // Sequences of up to three bytes are one UTF-16 unit, those of four bytes a surrogate
            // pair, hence two.
            const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            bytes += size_t(length);
            units += length == 4 ? 2 : 1;
        }
        return bytes;
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType t = reader.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const size_t end = toBytes(reader.characterOffset());
            open.push_back(spans.size());
            // The search starts on the tag's own last character. In "<a><b>" the first tag ends at
            // offset 3, where the next '<' stands; searching from 3 would find that one, from 2 it
            // finds 0.
            spans.push_back(Span{text.rfind('<', end - 1), 0});
        } else if (t == QXmlStreamReader::EndElement) {
            spans[open.back()].end = toBytes(reader.characterOffset());
            open.pop_back();
        }
    }
    return reader.hasError() ? std::vector<Span>() : spans;
}

// Takes the middle of the sorted times, so that a single slow round does not shift the figure. At
// least one round is needed, and an odd number has a true middle: with 21 rounds it is index 10.
double medianMs(const std::function<void()>& run, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool sameSpans(const std::vector<Span>& a, const std::vector<Span>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].start != b[i].start || a[i].end != b[i].end)
            return false;
    }
    return true;
}

} // namespace

int main()
{
    xmlInitParser();
    std::printf("%-8s %10s %12s %12s %12s %8s %8s\n", "words", "bytes", "TinyXML ms", "libxml2", "QXmlStream", "same", "elements");
    for (int words : {100, 1000, 10000}) {
        const std::string text = page(words);
        // Both numbers are odd for the median; the largest page gets fewer rounds to keep the run
        // short.
        const int rounds = words >= 10000 ? 5 : 21;
        size_t elements = 0;
        std::vector<Span> viaLibxml2;
        std::vector<Span> viaQt;
        // Each run overwrites its result outside the lambda, so the last round's result remains
        // for the comparison below.
        const double tiny = medianMs([&] { elements = tinyxmlElements(text); }, rounds);
        const double lib = medianMs([&] { viaLibxml2 = libxml2Spans(text); }, rounds);
        const double qt = medianMs([&] { viaQt = qtSpans(text); }, rounds);
        // The parser columns are multiples of the TinyXML time, so 2.00x means twice as long.
        // "yes" requires equal spans from both candidates and the same element count as TinyXML.
        std::printf("%-8d %10zu %12.2f %11.2fx %11.2fx %8s %8zu\n", words, text.size(), tiny, lib / tiny, qt / tiny,
                    sameSpans(viaLibxml2, viaQt) && viaQt.size() == elements ? "yes" : "NO", elements);
    }

    // Files other tools write: which candidate locates their elements at all.
    const char* cases[][2] = {
        {"internal DTD subset with entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE PcGts [\n<!ENTITY org \"Brightfold &amp; Co\">\n]>\n"
         "<PcGts><Page imageFilename=\"&org;.png\"><AttrRegion fontType=\"1\" text=\"&org;\"/></Page></PcGts>\n"},
        {"namespace prefix", "<pc:PcGts xmlns:pc=\"urn:page\"><pc:Page><AttrRegion fontType=\"1\"/></pc:Page></pc:PcGts>"},
        {"undeclared prefix", "<pc:PcGts><pc:Page><AttrRegion fontType=\"1\"/></pc:Page></pc:PcGts>"},
        {"declared windows-1252, given as UTF-8",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<PcGts><Page><AttrRegion text=\"\xe2\x82\xac\"/></Page></PcGts>"},
    };
    std::printf("\n%-40s %8s %10s\n", "file", "libxml2", "QXmlStream");
    for (const auto& c : cases) {
        const std::string text = c[1];
        const size_t expected = tinyxmlElements(text);
        const std::vector<Span> a = libxml2Spans(text);
        const std::vector<Span> b = qtSpans(text);
        // Each of the cases holds exactly three elements: the root, a page and one region. A parse
        // that fails returns no spans and so shows as "failed".
        std::printf("%-40s %8s %10s\n", c[0], a.size() == 3 ? "found" : "failed", b.size() == 3 ? "found" : "failed");
        (void)expected;
    }
    // Releases libxml2's global state, so it has to come after the last parse.
    xmlCleanupParser();
    return 0;
}
