#pragma once

#include <QColor>
#include <QString>

#include <array>

namespace mrk {

// One content type of a region (`NxGtRegion::contentType`): the name and
// colour the view and the region list show, the caption and bare key of its
// button in the region panel, and how PAGE and ALTO files carry it. Every
// place that turns a content type into something shown or written reads this
// table, so a new type is one row.
struct NxContentType
{
    // The value stored in a region; the row's index in the table.
    int value;
    // As ALTO's OtherTag LABEL names it; the view and the region list show
    // its translation, shownName().
    const char *name;
    // The region panel's button, with its mnemonic, translated in the panel's
    // context; null: no button (a region is never set to it by hand).
    const char *caption;
    // The button's shortcut, a key without modifier; 0 = none.
    int key;
    QRgb rgba;
    // Whether regions of this type are words that carry a transcription.
    bool carriesText;
    // PAGE: the `production` value written for the type; null = none.
    const char *pageProduction;
    // PAGE: production values read as this type, blank-separated; a
    // trailing '*' stands for any ending.
    const char *pageProductionsRead;
    // PAGE: the structure type in the `custom` attribute, written and read; null = none.
    const char *pageStructure;

    QColor colour() const { return QColor::fromRgba(rgba); }
    QString shownName() const;

    static constexpr int count = 7;
    static const std::array<NxContentType, count> &table();
    // The row of value; a value outside the table (the unset -1 among them)
    // is shown as row 0, "Undefined".
    static const NxContentType &of(int value);
    static bool isKnown(int value) { return value >= 0 && value < count; }
    // The type a PAGE element's structure type or production value stands
    // for; -1 when none does.
    static int fromPageStructure(const QString &structure);
    static int fromPageProduction(const QString &production);
};

} // namespace mrk
