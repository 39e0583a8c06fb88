#include "gttool/NxContentTypes.h"

namespace mrk {

namespace {

struct Entry {
    const char* name;
    const char* tag;
    QRgb colour;
};

// The colours the annotation view outlines regions in.
const Entry entries[NxContentTypes::count] = {
    {"Undefined", "undefined", qRgb(200, 0, 0)},
    {"Printed", "printed", qRgb(51, 76, 96)},
    {"Manuscript", "manuscript", qRgb(102, 151, 191)},
    {"Signature", "signature", qRgb(163, 193, 217)},
    {"Image", "image", qRgb(99, 126, 79)},
    {"Other", "other", qRgb(202, 173, 148)},
    {"Registration Number", "registration-number", qRgb(0, 0, 0)},
};

} // namespace

QString NxContentTypes::name(int type)
{
    return QString::fromLatin1(entries[normalised(type)].name);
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
