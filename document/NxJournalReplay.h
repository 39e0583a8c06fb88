#pragma once

#include "gttool/NxGtRegion.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mrk {

struct NxPageStep;

// Puts a crash journal's records back on the page as its file is read again:
// which region each record meant. The file need not keep the order or the
// identities the regions had when the journal was written, so its records are
// placed by the identities the journal gives them and by each region's word
// (or id) in the file.
class NxJournalReplay
{
public:
    // The highest identity a journal's records give a region.
    static int highestUid(const QList<QJsonObject> &records);
    // Gives the regions as read the identities and the order a journal's
    // base lists for them; sourceWordOf and sourceIdOf (by identity) follow
    // the new identities, and guessedUids gets those of the regions known by
    // neither a word nor an id, given their identity by their place alone.
    // Returns the first identity no record uses.
    static int adoptIdentities(std::vector<NxGtRegion> &regions, const QJsonArray &base, int highestUid,
                               std::unordered_map<int, int> &sourceWordOf,
                               std::unordered_map<int, std::string> &sourceIdOf,
                               std::unordered_set<int> &guessedUids);
    // Puts each region step on the region it names, by identity, or for a
    // step without one by index where the region there is the one the step
    // describes. The first step on a region still in untouchedUids (taken out
    // of it then) must find the region as read holding what the step says it
    // changes, in every field for one of guessedUids; its before becomes the
    // region as read. False when a step cannot be placed for sure.
    static bool placeSteps(const std::vector<NxGtRegion> &regions, std::vector<NxPageStep> &steps,
                           std::unordered_set<int> &untouchedUids, const std::unordered_set<int> &guessedUids);
};

} // namespace mrk
