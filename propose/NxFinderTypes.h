#pragma once

#include "propose/NxWordProposal.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace mrk {

// Which finder looks for the words of a page.
enum class NxFinderKind {
    Printed,     // Tesseract's word and symbol boxes
    Handwritten, // the ink's own lines and gaps
    Auto,        // printed, unless its reading does not follow the text
};

// What a run of the finders is given.
struct NxFinderRequest {
    QImage image;
    QStringList words;       // the page's text word by word; empty: boxes only
    NxFinderKind kind = NxFinderKind::Auto;
    QString language;        // Tesseract's form ("eng", "deu+eng", "Fraktur"); empty: from the text
    const std::atomic_bool* cancel = nullptr; // set from another thread to stop the run
    std::function<void(int)> progress;        // percent done, from the thread of the run
};

// What it gives back.
struct NxFinderResult {
    NxAlignment alignment;
    NxFinderKind used = NxFinderKind::Printed; // Printed or Handwritten
    QString language;        // the language the printed finder read with
    bool cancelled = false;
    bool readWell = false;   // the printed finder read most of the page with ease
    QString error;           // why nothing was found; empty on success

    bool ok() const { return error.isEmpty() && !cancelled; }
    // Content type of the regions made from the proposals: 1 Printed, 2 Manuscript.
    int contentType() const { return used == NxFinderKind::Handwritten ? 2 : 1; }
};

} // namespace mrk
