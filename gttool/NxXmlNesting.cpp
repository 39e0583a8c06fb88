#include "gttool/NxXmlNesting.h"

#include <cstring>

namespace mrk {

namespace {

bool startsWith(const std::string& s, size_t pos, const char* prefix)
{
    return s.compare(pos, std::strlen(prefix), prefix) == 0;
}

} // namespace

int NxXmlNesting::depth(const std::string& s, int limit, int* mostAttributes, size_t* startTags)
{
    // Errs towards counting too deep: every construct is skipped no further
    // than TinyXML would skip it, and every "<" that is not a comment, CDATA,
    // declaration or end tag counts as an opening element.
    const size_t n = s.size();
    int depth = 0;
    int deepest = 0;
    int attributes = 0;
    if (mostAttributes)
        *mostAttributes = 0;
    if (startTags)
        *startTags = 0;
    size_t i = 0;
    while (i < n) {
        const void* open = std::memchr(s.data() + i, '<', n - i);
        if (!open)
            break;
        i = size_t(static_cast<const char*>(open) - s.data());
        size_t end;
        if (i + 1 < n && s[i + 1] == '!' && startsWith(s, i, "<!--")) {
            end = s.find("-->", i + 4);
            if (end == std::string::npos)
                break;
            i = end + 3;
            continue;
        }
        if (i + 1 < n && s[i + 1] == '!' && startsWith(s, i, "<![CDATA[")) {
            end = s.find("]]>", i + 9);
            if (end == std::string::npos)
                break;
            i = end + 3;
            continue;
        }
        if (i + 1 < n && (s[i + 1] == '?' || s[i + 1] == '!')) {
            end = s.find('>', i + 2);
            if (end == std::string::npos)
                break;
            i = end + 1;
            continue;
        }
        if (i + 1 < n && s[i + 1] == '/') {
            if (depth > 0)
                --depth;
            end = s.find('>', i + 2);
            if (end == std::string::npos)
                break;
            i = end + 1;
            continue;
        }

        // A start tag: find its end outside quoted values.
        // Every "=" outside a quoted value may start an attribute.
        size_t j = i + 1;
        char quote = 0;
        attributes = 0;
        for (; j < n; ++j) {
            const char c = s[j];
            if (quote) {
                // The rest of a quoted value at once.
                const void* close = std::memchr(s.data() + j, quote, n - j);
                if (!close) {
                    j = n;
                    break;
                }
                j = size_t(static_cast<const char*>(close) - s.data());
                quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                ++attributes;
            } else if (c == '>') {
                break;
            }
        }
        if (mostAttributes)
            *mostAttributes = std::max(*mostAttributes, attributes);
        if (startTags)
            ++*startTags;
        if (j >= n) {
            // Unterminated: the parser stops here, at one level deeper at most.
            deepest = std::max(deepest, depth + 1);
            break;
        }
        if (s[j - 1] != '/' || j - 1 == i) {
            ++depth;
            deepest = std::max(deepest, depth);
            if (deepest > limit)
                return deepest;
        }
        i = j + 1;
    }
    return deepest;
}

} // namespace mrk
