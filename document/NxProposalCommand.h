#pragma once

#include "document/NxPageCommand.h"
#include "document/NxProposedWord.h"

#include <vector>

namespace mrk {

// Accepting or rejecting proposed words, one undoable step: the regions an
// accept adds go in as any edit's do, and the proposals leave the page's
// list; undo adds the regions' removal and brings the proposals back.
class NxProposalCommand : public NxPageCommand
{
public:
    // steps: the regions the accepted proposals become (none for a reject);
    // ids: the proposals that leave the list.
    NxProposalCommand(NxPageDocument *document, const QString &text, std::vector<NxPageStep> steps,
                      std::vector<int> ids);
    void redo() override;
    void undo() override;

private:
    NxPageDocument *page;
    std::vector<int> ids;
    // The proposals taken, with their places in the list, in the order taken.
    std::vector<std::pair<int, NxProposedWord>> taken;
};

} // namespace mrk
