#pragma once

#include "gttool/NxXmlData.h"
#include "nxcore/NxLine.h"
#include "nxcore/NxRect.h"

#include <string>
#include <vector>

// The text lines of a page and the crop box they were found in, stored as one
// "nxTextLines" element under the page.
class NxLineXml : public NxXmlData
{
public:
    NxLineXml();

    NxLineXml* fromAttributeMap(const std::string& name, const NxAttributeMap& attrs, bool& descend) override;
    // Lines are handed out from the last to the first.
    NxLineXml* nextElement(std::string& name, NxAttributeMap& attrs, int& level) override;
    void resetIterator() override;
    std::string toString() const override;

    std::vector<NxLine> lines; // image coordinates, in stored order
    NxRect crop;               // left, top, width, height in image pixels

protected:
    int lineIndex = 0; // lines still to hand out while writing
};
