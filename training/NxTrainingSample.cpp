/*
 * Measures a sample across its writing direction and turns a margin setting into pixels. height()
 * serves as the measure that NxMargin::of() takes its share from, while parse() and toString()
 * convert the setting from and to text. A pixel count of 0 or more overrides the share throughout.
 */
#include "training/NxTrainingSample.h"

#include <algorithm>
#include <cmath>

namespace mrk {

double NxTrainingSample::height() const
{
    if (angle == 0)
        return box.height();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    bool first = true;
    double low = 0;
    double high = 0;
    for (const QPolygonF& outline : outlines) {
        for (const QPointF& p : outline) {
            // Position along the normal of the writing direction; the spread of these values is
            // the height. Without any outline points the result is 0.
            const double n = -p.x() * s + p.y() * c;
            low = first ? n : std::min(low, n);
            high = first ? n : std::max(high, n);
            first = false;
        }
    }
    return high - low;
}

int NxMargin::of(double height) const
{
    if (pixels >= 0)
        return pixels;
    // A share of 0.25 on a height of 42 gives 10.5, rounded to 11 pixels.
    return int(std::lround(std::max(0.0, share * height)));
}

bool NxMargin::parse(const QString& text, NxMargin* margin)
{
    QString value = text.trimmed();
    bool ok = false;
    if (value.endsWith(QLatin1Char('%'))) {
        const double percent = value.chopped(1).toDouble(&ok);
        if (!ok || !std::isfinite(percent) || percent < 0 || percent > 1000)
            return false;
        margin->share = percent / 100.0;
        // Without this, a pixel count set earlier would keep overriding the new share.
        margin->pixels = -1;
        return true;
    }
    if (value.endsWith(QLatin1String("px")))
        value.chop(2);
    const int pixels = value.toInt(&ok);
    if (!ok || pixels < 0 || pixels > 10000)
        return false;
    margin->pixels = pixels;
    return true;
}

QString NxMargin::toString() const
{
    if (pixels >= 0)
        return QString::number(pixels) + "px";
    return QString::number(share * 100.0) + "%";
}

} // namespace mrk
