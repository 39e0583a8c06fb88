#pragma once

#include <QColor>
#include <QString>

namespace mrk {

// The content types of regions as lists and reports write them: their
// number, name, a one-word tag for lists that take no spaces, and colour,
// all read from the one table, NxContentType.
class NxContentTypes
{
public:
    // Types are numbered 0 ("Undefined") to count - 1 ("Registration Number").
    static constexpr int count = 7;

    // A value outside 0 to count - 1 (an unset type, -1) is shown as 0.
    static int normalised(int type) { return type >= 0 && type < count ? type : 0; }
    static QString name(int type);
    // The name in the window's language (the name above in English).
    static QString displayName(int type);
    // "printed", "registration-number": lower case, no spaces.
    static QString tag(int type);
    static QColor colour(int type);
};

} // namespace mrk
