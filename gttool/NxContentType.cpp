#include "gttool/NxContentType.h"

#include <QCoreApplication>
#include <QStringList>

namespace mrk {

namespace {

#define CAPTION(text) QT_TRANSLATE_NOOP("mrk::NxLocalAttrWidget", text)

// Printed and handwritten words are what PAGE's `production` attribute
// describes; the other types have no value there and go into the structure
// type of the `custom` attribute, as other PAGE tools write region types.
const std::array<NxContentType, NxContentType::count> types = {{
    {0, "Undefined", nullptr, 0, qRgba(200, 0, 0, 255), false, nullptr, nullptr, nullptr},
    {1, "Printed", CAPTION("&Printed"), Qt::Key_P, qRgba(51, 76, 96, 255), true, "printed", "printed typewritten",
     nullptr},
    {2, "Manuscript", CAPTION("&Manuscript"), Qt::Key_M, qRgba(102, 151, 191, 255), true, "handwritten-cursive",
     "handwritten-* medieval-manuscript", nullptr},
    {3, "Signature", CAPTION("&Signature"), Qt::Key_S, qRgba(163, 193, 217, 255), false, nullptr, nullptr,
     "signature"},
    {4, "Image", CAPTION("&Image"), Qt::Key_I, qRgba(99, 126, 79, 255), false, nullptr, nullptr, "image"},
    {5, "Other", CAPTION("&Other"), Qt::Key_O, qRgba(202, 173, 148, 255), false, nullptr, nullptr, "other"},
    {6, "Registration Number", CAPTION("&Registration number"), Qt::Key_R, qRgba(0, 0, 0, 255), false, nullptr,
     nullptr, "registration-number"},
}};

#undef CAPTION

} // namespace

const std::array<NxContentType, NxContentType::count> &NxContentType::table()
{
    return types;
}

const NxContentType &NxContentType::of(int value)
{
    return types[size_t(isKnown(value) ? value : 0)];
}

int NxContentType::fromPageStructure(const QString &structure)
{
    if (structure.isEmpty())
        return -1;
    for (const NxContentType &t : types) {
        if (t.pageStructure && structure == QLatin1String(t.pageStructure))
            return t.value;
    }
    return -1;
}

int NxContentType::fromPageProduction(const QString &production)
{
    if (production.isEmpty())
        return -1;
    for (const NxContentType &t : types) {
        if (!t.pageProductionsRead)
            continue;
        const QStringList patterns = QString::fromLatin1(t.pageProductionsRead).split(' ', Qt::SkipEmptyParts);
        for (const QString &p : patterns) {
            const bool matches = p.endsWith('*') ? production.startsWith(p.chopped(1)) : production == p;
            if (matches)
                return t.value;
        }
    }
    return -1;
}

} // namespace mrk
