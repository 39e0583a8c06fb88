/*
 * Pairs the base command's region steps with the removal of proposals from the page's list: redo
 * notes each proposal it manages to take, and undo puts exactly those back.
 */
#include "document/NxProposalCommand.h"

#include "document/NxPageDocument.h"

#include <utility>

namespace mrk {

NxProposalCommand::NxProposalCommand(NxPageDocument *document, const QString &text, std::vector<NxPageStep> steps,
                                     std::vector<int> ids)
    : NxPageCommand(document, text, std::move(steps)), page(document), ids(std::move(ids))
{
}

void NxProposalCommand::redo()
{
    NxPageCommand::redo();
    taken.clear();
    for (int id : ids) {
        NxProposedWord word;
        int place = -1;
        if (page->takeProposal(id, &word, &place))
            taken.emplace_back(place, word);
    }
}

void NxProposalCommand::undo()
{
    NxPageCommand::undo();
    // Backwards, since each place was noted with the earlier proposals already gone from the list.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        page->putProposal(it->second, it->first);
    if (!taken.empty())
        page->pickProposal(taken.front().second.id);
    taken.clear();
}

} // namespace mrk
