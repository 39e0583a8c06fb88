#pragma once

#include <QString>

namespace mrk {

// The names of a numbered series of pages ("scan-000050.png",
// "scan-000051.png"): the neighbour of a page in its folder's name order is
// found from its name alone, before the folder is listed (listing a folder
// of 100,000 entries takes longer than a step may).
class NxNumberedName
{
public:
    // The name `step` places after name (before it when negative) in its
    // series: its last run of digits counted on at the same width, the rest
    // kept. Empty when name has no digits or the count would leave the
    // width (9 -> 10 sorts before 9 by name, so it is no neighbour) or go
    // below zero.
    static QString neighbour(const QString& name, int step);
    // name with a 0 after its last run of digits ("page-5.png" ->
    // "page-50.png"): when it exists the series is not zero-padded, and
    // names of longer numbers sort between name and its neighbour. Empty
    // when name has no digits.
    static QString extended(const QString& name);
};

} // namespace mrk
