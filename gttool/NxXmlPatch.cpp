#include "gttool/NxXmlPatch.h"

#include "gttool/NxRecordXml.h"
#include "gttool/NxXmlChars.h"

#include <tinyxml.h>

#include <algorithm>
#include <string>

namespace mrk {

namespace {

using NxXmlChars::endsName;
using NxXmlChars::isSpace;
using NxXmlChars::utf8Length;

// quote is the character that encloses the attribute value, or 0 for element text. Only the
// enclosing quote is escaped: a"b stays as it is between single quotes and becomes a&quot;b
// between double ones.
std::string escape(const std::string& value, char quote)
{
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        // Unsigned, since a byte of a multi-byte character would be negative as a signed char and
        // pass the test for control characters below.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += quote == '"' ? "&quot;" : "\""; break;
        case '\'': out += quote == '\'' ? "&apos;" : "'"; break;
        default:
            // Literal line breaks and tabs in attributes would be read as spaces.
            if (c < 0x20 && quote != 0)
                out += "&#" + std::to_string(int(c)) + ";";
            else
                out += ch;
        }
    }
    return out;
}

} // namespace

bool NxXmlPatch::scan(const std::string& bytes)
{
    text = bytes;
    edits.clear();
    return NxXmlElementScan::scan(text, list, &asciiOnly);
}

void NxXmlPatch::adopt(std::string&& bytes, std::vector<Element>&& elements)
{
    text = std::move(bytes);
    edits.clear();
    list = std::move(elements);
    asciiOnly = NxXmlElementScan::asciiOnly(text);
}

std::vector<NxXmlPatch::Change> NxXmlPatch::changes() const
{
    std::vector<Change> found;
    for (const Edit& edit : applied()) {
        const bool markup = edit.text.find('<') != std::string::npos;
        found.push_back(Change{edit.from, edit.to, edit.text.size(), markup, markup ? edit.text : std::string()});
    }
    return found;
}

// Looks at direct children only, in document order.
int NxXmlPatch::firstChild(int e, const std::string& name) const
{
    for (int c : list[size_t(e)].children) {
        if (localName(list[size_t(c)].name) == name)
            return c;
    }
    return -1;
}

// Reads the start tag afresh from the stored text on each call, so queued edits do not show. In <a
// b="1"> at offset 0, b has nameStart 3, valueStart 6 and valueEnd 7. An empty value has
// valueStart equal to valueEnd.
std::vector<std::pair<std::string, NxXmlPatch::AttributeSpan>> NxXmlPatch::attributes(int e) const
{
    std::vector<std::pair<std::string, AttributeSpan>> found;
    const Element& el = list[size_t(e)];
    size_t i = el.start + 1 + el.name.size();
    const size_t stop = el.startTagEnd;
    for (;;) {
        while (i < stop && isSpace(text[i]))
            ++i;
        if (i >= stop || text[i] == '>' || text[i] == '/')
            break;
        const size_t nameStart = i;
        while (i < stop && !endsName(text[i]))
            ++i;
        const std::string name = text.substr(nameStart, i - nameStart);
        while (i < stop && (isSpace(text[i]) || text[i] == '='))
            ++i;
        if (i >= stop || (text[i] != '"' && text[i] != '\''))
            break;
        const char quote = text[i];
        const size_t close = text.find(quote, i + 1);
        // A closing quote beyond the tag belongs to other markup.
        if (close == std::string::npos || close >= stop)
            break;
        found.emplace_back(name, AttributeSpan{nameStart, i + 1, close, quote});
        i = close + 1;
    }
    return found;
}

bool NxXmlPatch::attribute(int e, const std::string& name, std::string& value) const
{
    for (const auto& a : attributes(e)) {
        if (a.first == name) {
            value = text.substr(a.second.valueStart, a.second.valueEnd - a.second.valueStart);
            return true;
        }
    }
    return false;
}

// In <a b="1" > this is 8, before the trailing space, so a new attribute follows the last one
// directly.
size_t NxXmlPatch::attributesEnd(int e) const
{
    const auto found = attributes(e);
    if (!found.empty())
        return found.back().second.valueEnd + 1;
    const Element& el = list[size_t(e)];
    return el.start + 1 + el.name.size();
}

// Valid for empty-element tags only, as it steps back over the two characters of "/>". In <a b="1"
// /> the slash is at 9 and the result is 8, so opening the tag leaves <a b="1"> without the space.
size_t NxXmlPatch::emptyTagClose(int e) const
{
    const Element& el = list[size_t(e)];
    size_t at = el.startTagEnd - 2;
    const size_t floor = attributesEnd(e);
    while (at > floor && isSpace(text[at - 1]))
        --at;
    return at;
}

// On false, indent is left as it was; callers depend on that when they ignore the return value.
bool NxXmlPatch::lineIndent(int e, std::string& indent) const
{
    const size_t start = list[size_t(e)].start;
    size_t at = start;
    while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t'))
        --at;
    if (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r')
        return false;
    indent = text.substr(at, start - at);
    return true;
}

// With e indented by two spaces, a child line at four gives four; without such a child the result
// is two plus four, six. When e shares its line, its own indentation counts as empty.
std::string NxXmlPatch::childIndent(int e) const
{
    std::string indent;
    lineIndent(e, indent);
    // The step from e to a child element that stands on a line of its own, else four spaces.
    for (int c : list[size_t(e)].children) {
        std::string inner;
        if (lineIndent(c, inner) && inner.size() > indent.size() && inner.compare(0, indent.size(), indent) == 0)
            return inner;
    }
    return indent + (indent.find('\t') != std::string::npos ? "\t" : "    ");
}

// Runs after escaping, so the '&' of the references it writes is not escaped again.
std::string NxXmlPatch::encode(const std::string& utf8) const
{
    if (!asciiOnly)
        return utf8;
    std::string out;
    out.reserve(utf8.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = utf8Length(p + i, utf8.size() - i);
        // Covers ASCII and bytes that are not valid UTF-8; both are copied.
        if (n <= 1) {
            out += char(p[i]);
            ++i;
            continue;
        }
        // The mask strips the length bits of the lead byte. For C3 A9, n is 2 and the mask 0x1F,
        // which leaves 3; shifted by six and joined with 0x29 that is 233, written as &#233;.
        unsigned int c = p[i] & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; ++k)
            c = (c << 6) | (p[i + k] & 0x3F);
        out += "&#" + std::to_string(c) + ";";
        i += n;
    }
    return out;
}

// A parent at two spaces and e at four give two spaces. For the root, or when one of them shares
// its line, there is nothing to compare and a tab or four spaces is used.
std::string NxXmlPatch::step(int e) const
{
    std::string indent;
    std::string outer;
    const int parent = list[size_t(e)].parent;
    if (parent >= 0 && lineIndent(e, indent) && lineIndent(parent, outer) && indent.size() > outer.size()
        && indent.compare(0, outer.size(), outer) == 0)
        return indent.substr(outer.size());
    return indent.find('\t') != std::string::npos ? "\t" : "    ";
}

// A null indent prints the elements with no white space between them. Otherwise the first line
// comes without indentation, which the caller supplies, and unit is the step for nested levels.
std::string NxXmlPatch::markup(const Markup& elements, const std::string* indent, const std::string& unit) const
{
    std::string out;
    for (const TiXmlElement& element : elements) {
        TiXmlPrinter printer;
        if (!indent) {
            printer.SetStreamPrinting();
            element.Accept(&printer);
            out += printer.Str();
            continue;
        }
        printer.SetIndent(unit.c_str());
        printer.SetLineBreak("\n");
        element.Accept(&printer);
        std::string printed = printer.Str();
        // The line break after the last tag is the caller's business.
        while (!printed.empty() && printed.back() == '\n')
            printed.pop_back();
        if (!out.empty())
            out += "\n" + *indent;
        for (const char c : printed) {
            out += c;
            // The printer indents relative to the element itself, so the place in the file is
            // added to each further line.
            if (c == '\n')
                out += *indent;
        }
    }
    return encode(out);
}

// Walks the tree in document order with a stack of its own instead of recursion. After false,
// numbers may be partly filled.
bool NxXmlPatch::match(const TiXmlDocument& doc, std::unordered_map<const TiXmlElement*, int>& numbers) const
{
    numbers.clear();
    std::vector<const TiXmlElement*> stack;
    for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement())
        stack.push_back(e);
    // The last entry is taken first, so siblings are reversed to come out in order: a, b is stored
    // as b, a.
    std::reverse(stack.begin(), stack.end());
    int next = 0;
    while (!stack.empty()) {
        const TiXmlElement* e = stack.back();
        stack.pop_back();
        if (size_t(next) >= list.size() || list[size_t(next)].name != e->ValueStr())
            return false;
        numbers[e] = next++;
        const size_t mark = stack.size();
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            stack.push_back(c);
        // Reverses just the children added now; what lies below mark is already in order.
        std::reverse(stack.begin() + long(mark), stack.end());
    }
    // Fewer elements in doc than were scanned is a mismatch as well.
    return size_t(next) == list.size();
}

// The order is also the edit's index in edits, the number given to callers and the slot in
// result()'s starts.
int NxXmlPatch::add(size_t from, size_t to, std::string replacement, size_t markupAt)
{
    const int order = int(edits.size());
    edits.push_back(Edit{from, to, std::move(replacement), markupAt, order, std::string(), 0});
    return order;
}

int NxXmlPatch::remove(int e)
{
    // An element on a line of its own goes with that line.
    const Element& el = list[size_t(e)];
    std::string indent;
    size_t after = el.end;
    while (after < text.size() && (text[after] == ' ' || text[after] == '\t'))
        ++after;
    // Needs a line break behind the element as well; an element at the very end of the file loses
    // only its own bytes.
    if (lineIndent(e, indent) && after < text.size() && (text[after] == '\n' || text[after] == '\r')) {
        // Takes exactly one line break, with "\r\n" counted as one. The edit begins right behind
        // the previous line break, which is how applied() recognises that a whole line goes.
        after += text.compare(after, 2, "\r\n") == 0 ? 2 : 1;
        return add(el.start - indent.size(), after, std::string());
    }
    return add(el.start, el.end, std::string());
}

int NxXmlPatch::replace(int e, const Markup& elements)
{
    std::string indent;
    const bool own = lineIndent(e, indent);
    return add(list[size_t(e)].start, list[size_t(e)].end, markup(elements, own ? &indent : nullptr, step(e)));
}

int NxXmlPatch::insertBefore(int e, const Markup& elements)
{
    std::string indent;
    const size_t at = list[size_t(e)].start;
    if (!lineIndent(e, indent))
        return add(at, at, markup(elements, nullptr, step(e)));
    // The new markup takes over the indentation already in front of e, and e gets a fresh one:
    // before "  <b/>" the inserted text is "<a/>", a line break and two spaces.
    const std::string body = markup(elements, &indent, step(e));
    const int edit = add(at, at, body + "\n" + indent);
    // The same markup as a complete line, for applied() to use if e is removed together with its
    // line.
    edits.back().lineText = indent + body + "\n";
    edits.back().lineMarkupAt = indent.size();
    return edit;
}

int NxXmlPatch::insertAfter(int e, const Markup& elements)
{
    std::string indent;
    const size_t at = list[size_t(e)].end;
    if (!lineIndent(e, indent))
        return add(at, at, markup(elements, nullptr, step(e)));
    const std::string body = markup(elements, &indent, step(e));
    // The markup begins behind the line break and the indentation, at 3 for an indentation of two.
    const int edit = add(at, at, "\n" + indent + body, 1 + indent.size());
    edits.back().lineText = indent + body + "\n";
    edits.back().lineMarkupAt = indent.size();
    return edit;
}

int NxXmlPatch::append(int e, const Markup& elements)
{
    // Behind the last child if there is one, else before the end tag when there is other content,
    // else as the whole content. A comment or CDATA section counts as content, because the raw
    // bytes are tested.
    const Element& el = list[size_t(e)];
    if (!el.children.empty())
        return insertAfter(el.children.back(), elements);
    const std::string content = text.substr(el.startTagEnd, el.endTagStart - el.startTagEnd);
    if (!el.emptyTag() && !std::all_of(content.begin(), content.end(), isSpace)) {
        // Text of its own: the new elements follow it unchanged.
        return add(el.endTagStart, el.endTagStart, markup(elements, nullptr, step(e)));
    }
    return replaceContent(e, elements);
}

int NxXmlPatch::prepend(int e, const Markup& elements)
{
    const Element& el = list[size_t(e)];
    if (!el.children.empty())
        return insertBefore(el.children.front(), elements);
    // Without child elements, existing text stays ahead of the new ones.
    return append(e, elements);
}

int NxXmlPatch::replaceContent(int e, const Markup& elements)
{
    const Element& el = list[size_t(e)];
    std::string indent;
    // With no elements to write, the tags close up without a line break between them.
    const bool own = lineIndent(e, indent) && !elements.empty();
    const std::string inner = own ? childIndent(e) : std::string();
    // The unit is what inner adds to e's own indentation, four spaces for six against two. The
    // minimum keeps substr in range when inner is empty.
    const std::string body = markup(elements, own ? &inner : nullptr, inner.substr(std::min(inner.size(), indent.size())));
    const std::string open = own ? ">\n" + inner : ">";
    const std::string close = own ? "\n" + indent : std::string();
    // The tag's "/>" is replaced by ">", the content and an end tag. At two spaces without
    // children, open is '>', a line break and six spaces, so the markup begins at 8.
    if (el.emptyTag())
        return add(emptyTagClose(e), el.startTagEnd, open + body + close + "</" + el.name + ">", open.size());
    // The start tag keeps its own '>', so that character is dropped from open and from the
    // markup's position.
    return add(el.startTagEnd, el.endTagStart, open.substr(1) + body + close, open.size() - 1);
}

std::string NxXmlPatch::storedMarkup(int e, const std::string* indent) const
{
    const Element& el = list[size_t(e)];
    std::string stored = text.substr(el.start, el.end - el.start);
    std::string own;
    if (!indent || !lineIndent(e, own) || own == *indent)
        return stored;
    // Only when every inner line starts with the element's indentation, so
    // that text with line breaks of its own is never changed.
    std::string out;
    for (size_t at = 0;;) {
        const size_t brk = stored.find('\n', at);
        if (brk == std::string::npos) {
            out.append(stored, at, std::string::npos);
            break;
        }
        out.append(stored, at, brk + 1 - at);
        at = brk + 1;
        if (stored.compare(at, own.size(), own) != 0)
            return stored;
        out += *indent;
        at += own.size();
    }
    return out;
}

int NxXmlPatch::moveAfter(int e, int target)
{
    std::string indent;
    const size_t at = list[size_t(target)].end;
    int edit;
    if (!lineIndent(target, indent)) {
        edit = add(at, at, storedMarkup(e, nullptr));
    } else {
        const std::string body = storedMarkup(e, &indent);
        edit = add(at, at, "\n" + indent + body, 1 + indent.size());
        edits.back().lineText = indent + body + "\n";
        edits.back().lineMarkupAt = indent.size();
    }
    remove(e);
    return edit;
}

int NxXmlPatch::moveBefore(int e, int target)
{
    std::string indent;
    const size_t at = list[size_t(target)].start;
    int edit;
    if (!lineIndent(target, indent)) {
        edit = add(at, at, storedMarkup(e, nullptr));
    } else {
        const std::string body = storedMarkup(e, &indent);
        edit = add(at, at, body + "\n" + indent);
        edits.back().lineText = indent + body + "\n";
        edits.back().lineMarkupAt = indent.size();
    }
    remove(e);
    return edit;
}

void NxXmlPatch::setAttribute(int e, const std::string& name, const std::string& value)
{
    // An existing value keeps its quote character, and only the bytes between the quotes are
    // replaced.
    for (const auto& a : attributes(e)) {
        if (a.first == name) {
            add(a.second.valueStart, a.second.valueEnd, encode(escape(value, a.second.quote)));
            return;
        }
    }
    const size_t at = attributesEnd(e);
    add(at, at, " " + name + "=\"" + encode(escape(value, '"')) + "\"");
}

void NxXmlPatch::removeAttribute(int e, const std::string& name)
{
    for (const auto& a : attributes(e)) {
        if (a.first != name)
            continue;
        // The white space before the name goes too: <a b="1" c="2"> without b becomes <a c="2">. A
        // missing attribute queues nothing.
        size_t from = a.second.nameStart;
        while (from > 0 && isSpace(text[from - 1]))
            --from;
        add(from, a.second.valueEnd + 1, std::string());
        return;
    }
}

// Child elements are replaced along with the text. An empty value turns <a/> into <a></a>.
void NxXmlPatch::setText(int e, const std::string& value)
{
    const Element& el = list[size_t(e)];
    const std::string escaped = encode(escape(value, 0));
    if (el.emptyTag())
        add(emptyTagClose(e), el.startTagEnd, ">" + escaped + "</" + el.name + ">");
    else
        add(el.startTagEnd, el.endTagStart, escaped);
}

// Returns the edits that take effect, ordered by position and free of overlap, which result()
// needs for its copying.
std::vector<NxXmlPatch::Edit> NxXmlPatch::applied() const
{
    std::vector<const Edit*> sorted;
    for (const Edit& edit : edits)
        sorted.push_back(&edit);
    // Insertions at a point go before a replacement that starts there, and
    // keep the order they were made in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Edit* a, const Edit* b) {
        if (a->from != b->from)
            return a->from < b->from;
        const bool aInserts = a->from == a->to;
        const bool bInserts = b->from == b->to;
        if (aInserts != bInserts)
            return aInserts;
        return a->order < b->order;
    });
    std::vector<Edit> kept;
    // End of the furthest range kept so far. After a replacement of 10 to 20, a change of 12 to 15
    // starts too early and is not kept, while one at 20 is.
    size_t covered = 0;
    for (const Edit* edit : sorted) {
        if (edit->from >= covered) {
            kept.push_back(*edit);
            covered = std::max(covered, edit->to);
            continue;
        }
        // Next to an element that goes with its line, the insertion becomes
        // a line of its own where that line was. Any other change inside a
        // removed or replaced part has nothing left to change.
        if (edit->from != edit->to || edit->lineText.empty())
            continue;
        for (auto k = kept.rbegin(); k != kept.rend(); ++k) {
            // Strictly inside: an insertion at either edge of the range has been kept above.
            if (k->from < edit->from && edit->from < k->to) {
                // Empty text that starts behind a line break marks the removal of a whole line.
                const bool lineRemoval = k->text.empty() && k->from > 0
                                         && (text[k->from - 1] == '\n' || text[k->from - 1] == '\r');
                if (lineRemoval) {
                    // If the line "  <b/>" fills 10 to 17, an insertion after b stands at 16,
                    // inside the removal. It moves to 10 and brings its own indentation and line
                    // break.
                    Edit moved = *edit;
                    moved.from = moved.to = k->from;
                    moved.text = edit->lineText;
                    moved.markupAt = edit->lineMarkupAt;
                    // After the other insertions made there before it.
                    auto place = k.base() - 1;
                    while (place != kept.begin() && (place - 1)->from == moved.from && (place - 1)->to == moved.from)
                        --place;
                    // Several insertions moved to one point end up in the order they were made.
                    while (place != kept.end() && place->from == moved.from && place->to == moved.from
                           && place->order < moved.order)
                        ++place;
                    // Inserting invalidates k, so the loop has to end right after this.
                    kept.insert(place, moved);
                }
                break;
            }
        }
    }
    return kept;
}

std::string NxXmlPatch::result(std::vector<size_t>* starts) const
{
    const std::vector<Edit> kept = applied();
    // Edits that applied() dropped keep npos.
    if (starts)
        starts->assign(edits.size(), std::string::npos);
    std::string out;
    out.reserve(text.size() + 1024);
    size_t at = 0;
    for (const Edit& edit : kept) {
        // from is never below at here, because the kept edits do not overlap; otherwise the length
        // would wrap around.
        out.append(text, at, edit.from - at);
        if (starts)
            (*starts)[size_t(edit.order)] = out.size() + edit.markupAt;
        // Indexed by order, as position in kept differs from the order of the calls.
        out += edit.text;
        at = std::max(at, edit.to);
    }
    out.append(text, at, std::string::npos);
    return out;
}

// An insertion of five bytes at 10 moves position 10 to 15 and leaves 9 alone. Replacing 10 to 20
// by four bytes moves 20 to 14. Each call works out applied() again.
size_t NxXmlPatch::resultPosition(size_t sourcePosition) const
{
    // Signed, because removals move later positions towards the start.
    long shift = 0;
    for (const Edit& edit : applied()) {
        if (edit.from > sourcePosition || (edit.from == sourcePosition && edit.to != edit.from))
            break;
        shift += long(edit.text.size()) - long(edit.to - edit.from);
    }
    return size_t(long(sourcePosition) + shift);
}

} // namespace mrk
