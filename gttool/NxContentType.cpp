#include "gttool/NxContentType.h"

#include <QCoreApplication>
#include <QStringList>

namespace mrk {

namespace {

// Names are translated in the context of NxContentTypes, captions in the region
// panel's. Printed and handwritten words are what PAGE's `production` attribute
// describes; the other types have no value there and go into the structure
// type of the `custom` attribute, as other PAGE tools write region types.
const std::array<NxContentType, NxContentType::count> types = {{
    // value, name, panel caption, key, colour, carries text,
    // PAGE production written, PAGE productions read, PAGE structure type
    {0, QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Undefined"),
     nullptr, 0, qRgba(200, 0, 0, 255), false,
     nullptr, nullptr, nullptr},
    {1, QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Printed"),
     QT_TRANSLATE_NOOP("mrk::NxLocalAttrWidget", "&Printed"), Qt::Key_P, qRgba(51, 76, 96, 255), true,
     "printed", "printed typewritten", nullptr},
    {2, QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Manuscript"),
     QT_TRANSLATE_NOOP("mrk::NxLocalAttrWidget", "&Manuscript"), Qt::Key_M, qRgba(102, 151, 191, 255), true,
     "handwritten-cursive", "handwritten-* medieval-manuscript", nullptr},
    {3, QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Signature"),
     QT_TRANSLATE_NOOP("mrk::NxLocalAttrWidget", "&Signature"), Qt::Key_S, qRgba(163, 193, 217, 255), false,
     nullptr, nullptr, "signature"},
    {4, QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Image"),
     QT_TRANSLATE_NOOP("mrk::NxLocalAttrWidget", "&Image"), Qt::Key_I, qRgba(99, 126, 79, 255), false,
     nullptr, nullptr, "image"},
    {5, QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Other"),
     QT_TRANSLATE_NOOP("mrk::NxLocalAttrWidget", "&Other"), Qt::Key_O, qRgba(202, 173, 148, 255), false,
     nullptr, nullptr, "other"},
    {6, QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Registration Number"),
     QT_TRANSLATE_NOOP("mrk::NxLocalAttrWidget", "&Registration number"), Qt::Key_R, qRgba(0, 0, 0, 255), false,
     nullptr, nullptr, "registration-number"},
}};

} // namespace

const std::array<NxContentType, NxContentType::count> &NxContentType::table()
{
    return types;
}

QString NxContentType::shownName() const
{
    return QCoreApplication::translate("mrk::NxContentTypes", name);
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
