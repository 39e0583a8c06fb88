#include "panels/NxPageAlignment.h"

#include "document/NxPageDocument.h"

namespace mrk {

NxPageAlignment::NxPageAlignment(NxPageDocument *document)
    : QObject(document), doc(*document)
{
    setObjectName("NxPageAlignment");
    // The document says what changed before it says that something did
    // (changed()), so whoever follows changed() finds the old result gone.
    auto forget = [this] { found.reset(); };
    connect(document, &NxPageDocument::regionsChanged, this, forget);
    connect(document, &NxPageDocument::regionChanged, this, forget);
    connect(document, &NxPageDocument::referenceTextChanged, this, forget);
}

NxPageAlignment *NxPageAlignment::find(const NxPageDocument &document)
{
    return document.findChild<NxPageAlignment *>(QString(), Qt::FindDirectChildrenOnly);
}

const NxTextAlignment &NxPageAlignment::of(const NxPageDocument &document)
{
    NxPageAlignment *shared = find(document);
    // Kept as a child of the document, which it does not change.
    if (!shared)
        shared = new NxPageAlignment(const_cast<NxPageDocument *>(&document));
    if (!shared->found) {
        shared->found = NxTextAlignment::align(document.referenceText().words, document.page().regions);
        ++shared->count;
    }
    return *shared->found;
}

int NxPageAlignment::runs(const NxPageDocument &document)
{
    const NxPageAlignment *shared = find(document);
    return shared ? shared->count : 0;
}

} // namespace mrk
