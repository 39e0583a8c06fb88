/*
 * Sorts the patterns once, on construction, into a hash set of simple suffixes, a list of dotted
 * suffixes and a list of regular expressions. Matching then tries them in that order, so an
 * expression runs only when both suffix tests have failed. Case is settled by folding for the set,
 * by the comparison for dotted suffixes and by an option for expressions.
 */
#include "loader/NxNameFilter.h"

#include "nxcore/NxRawName.h"

namespace mrk {

namespace {

// "*.png" and the like: a star, a dot, then no other wildcard.
bool isSuffixPattern(const QString& pattern)
{
    if (pattern.size() < 3 || !pattern.startsWith(QLatin1String("*.")))
        return false;
    // Starts at 1 to pass over the leading star, the one wildcard allowed.
    for (int i = 1; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

} // namespace

NxNameFilter::NxNameFilter(const QStringList& patterns, bool caseSensitive)
    : caseSensitive(caseSensitive)
    , any(patterns.isEmpty())
{
    const QRegularExpression::PatternOptions options =
        caseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption;
    for (const QString& pattern : patterns) {
        if (isSuffixPattern(pattern)) {
            const QString suffix = pattern.mid(1);
            // "*.png" leaves ".png" with one dot. "*.tar.gz" leaves ".tar.gz" with two, which the
            // lookup from a name's last dot would miss, as it sees only ".gz".
            if (suffix.count(QLatin1Char('.')) == 1) {
                suffixes.insert(caseSensitive ? suffix : suffix.toLower());
                longestSuffix = qMax(longestSuffix, int(suffix.size()));
            } else {
                dottedSuffixes << suffix;
            }
        } else {
            others << QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern), options);
        }
    }
}

bool NxNameFilter::matches(const QString& name) const
{
    if (any)
        return true;
    // Patterns match nothing in a name that is not UTF-8; the readable form stands in.
    const QString matched = NxRawName::valid(name);
    if (!suffixes.isEmpty()) {
        // With ".jpeg" as the longest suffix (5), "a.backup" has a tail of 7 and skips the lookup.
        const int dot = matched.lastIndexOf(QLatin1Char('.'));
        // "*.png" takes ".png" too, as the wildcard takes an empty start.
        if (dot >= 0 && matched.size() - dot <= longestSuffix) {
            const QString suffix = matched.mid(dot);
            if (suffixes.contains(caseSensitive ? suffix : suffix.toLower()))
                return true;
        }
    }
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString& suffix : dottedSuffixes) {
        if (matched.endsWith(suffix, cs))
            return true;
    }
    for (const QRegularExpression& re : others) {
        if (re.match(matched).hasMatch())
            return true;
    }
    return false;
}

} // namespace mrk
