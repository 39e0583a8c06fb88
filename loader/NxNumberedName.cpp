#include "loader/NxNumberedName.h"

namespace mrk {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Where the last run of ASCII digits of the base name ends and begins (a
// digit in the suffix, as in ".jp2", is no page number); begin == end
// without one.
void digitRun(const QString& name, int* begin, int* end)
{
    int e = int(name.lastIndexOf(QLatin1Char('.')));
    if (e <= 0)
        e = int(name.size());
    while (e > 0 && !isDigit(name.at(e - 1)))
        --e;
    int b = e;
    while (b > 0 && isDigit(name.at(b - 1)))
        --b;
    *begin = b;
    *end = e;
}

} // namespace

QString NxNumberedName::extended(const QString& name)
{
    int begin = 0;
    int end = 0;
    digitRun(name, &begin, &end);
    if (begin == end)
        return QString();
    return name.left(end) + QLatin1Char('0') + name.mid(end);
}

QString NxNumberedName::neighbour(const QString& name, int step)
{
    int begin = 0;
    int end = 0;
    digitRun(name, &begin, &end);
    const int width = end - begin;
    // Beyond 18 digits the count would overflow; such names are no page numbers.
    if (width == 0 || width > 18 || step == 0)
        return QString();
    bool ok = false;
    const qint64 number = name.mid(begin, width).toLongLong(&ok);
    const qint64 next = number + step;
    if (!ok || next < 0)
        return QString();
    const QString digits = QString::number(next).rightJustified(width, QLatin1Char('0'));
    if (digits.size() != width)
        return QString();
    return name.left(begin) + digits + name.mid(end);
}

} // namespace mrk
