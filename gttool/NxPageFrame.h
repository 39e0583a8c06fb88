#pragma once

#include <string>

class TiXmlDocument;

namespace mrk {

class NxXmlPatch;

// The PAGE frame around a ground-truth file's Page element: the declaration,
// the PcGts root with its namespaces and id, and the Metadata with its times.
class NxPageFrame
{
public:
    // Replaces doc by the frame: declaration, PcGts root and Metadata with
    // the current local time.
    static void make(TiXmlDocument& doc, const std::string& pcGtsId, const std::string& creator);

    // Sets the LastChange of the document's Metadata to now (adding it when
    // the Metadata has none).
    static void stampLastChange(NxXmlPatch& patch);

    // "pc-" + name cut before its last dot.
    static std::string pcGtsIdFor(const std::string& name);
};

} // namespace mrk
