#pragma once

#include "gttool/NxTextAlignment.h"

#include <QObject>

#include <optional>

namespace mrk {

class NxPageDocument;

// The alignment of a page document's word regions with its reference text,
// found once after each change of either and shared by everything that
// shows it: the marks of differing words on the page and the text pane ask
// for the same result instead of aligning the page each for itself. Kept
// with the document and gone with it.
class NxPageAlignment : public QObject
{
    Q_OBJECT

public:
    // The alignment of document as it is now. The reference stays valid
    // until the page or its text changes.
    static const NxTextAlignment &of(const NxPageDocument &document);
    // How often the alignment of document was found (a page that was never
    // asked for: 0).
    static int runs(const NxPageDocument &document);

private:
    explicit NxPageAlignment(NxPageDocument *document);
    static NxPageAlignment *find(const NxPageDocument &document);

    const NxPageDocument &doc;
    std::optional<NxTextAlignment> found;
    int count = 0;
};

} // namespace mrk
