#pragma once

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace mrk {

// Name patterns as QDir takes them ("*.png"), matched without regular
// expressions where a pattern only names a suffix: a folder of 100,000
// entries is matched entry by entry, and a suffix is a lookup.
class NxNameFilter
{
public:
    NxNameFilter() = default;
    // caseSensitive: as QDir::CaseSensitive in a folder's filter.
    NxNameFilter(const QStringList& patterns, bool caseSensitive);

    // Whether name matches one of the patterns; without patterns every name does.
    bool matches(const QString& name) const;

private:
    bool caseSensitive = false;
    bool any = true;
    // The suffixes of the patterns "*.<suffix>", with their dot, lower case
    // unless caseSensitive.
    QSet<QString> suffixes;
    int longestSuffix = 0;
    // Suffixes of more than one part ("*.tar.gz"), as they are written.
    QStringList dottedSuffixes;
    // Every other pattern.
    QList<QRegularExpression> others;
};

} // namespace mrk
