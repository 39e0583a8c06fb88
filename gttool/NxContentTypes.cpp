/*
 * Answers each question about a content type from its row in NxContentType, so a number outside
 * the table reads as row 0.
 */
#include "gttool/NxContentTypes.h"

#include "gttool/NxContentType.h"

namespace mrk {

// normalised() tests against this class's own count, so the two must agree.
static_assert(NxContentTypes::count == NxContentType::count, "one table of content types");

QString NxContentTypes::name(int type)
{
    return QString::fromLatin1(NxContentType::of(type).name);
}

QString NxContentTypes::displayName(int type)
{
    return NxContentType::of(type).shownName();
}

QString NxContentTypes::tag(int type)
{
    return name(type).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

QColor NxContentTypes::colour(int type)
{
    return NxContentType::of(type).colour();
}

} // namespace mrk
