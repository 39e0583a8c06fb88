#include "gttool/NxContentTypes.h"

#include <QCoreApplication>

namespace mrk {

namespace {

struct Entry {
    const char* name;
    const char* tag;
    QRgb colour;
};

// The colours the annotation view outlines regions in.
const Entry entries[NxContentTypes::count] = {
    {QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Undefined"), "undefined", qRgb(200, 0, 0)},
    {QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Printed"), "printed", qRgb(51, 76, 96)},
    {QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Manuscript"), "manuscript", qRgb(102, 151, 191)},
    {QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Signature"), "signature", qRgb(163, 193, 217)},
    {QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Image"), "image", qRgb(99, 126, 79)},
    {QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Other"), "other", qRgb(202, 173, 148)},
    {QT_TRANSLATE_NOOP("mrk::NxContentTypes", "Registration Number"), "registration-number", qRgb(0, 0, 0)},
};

} // namespace

QString NxContentTypes::name(int type)
{
    return QString::fromLatin1(entries[normalised(type)].name);
}

QString NxContentTypes::displayName(int type)
{
    return QCoreApplication::translate("mrk::NxContentTypes", entries[normalised(type)].name);
}

QString NxContentTypes::tag(int type)
{
    return QString::fromLatin1(entries[normalised(type)].tag);
}

QColor NxContentTypes::colour(int type)
{
    return QColor(entries[normalised(type)].colour);
}

} // namespace mrk
