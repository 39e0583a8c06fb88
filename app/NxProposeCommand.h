#pragma once

#include <QString>
#include <QStringList>

namespace mrk {

// Proposes the words of pages without a window and writes them:
//   glyphmark --propose [--language L] [--kind printed|handwritten|auto]
//             [--accept all|confident] [--force] [--shard K/N] IMAGE_OR_FOLDER...
// Every image given, and every image of every folder given, has its words
// found and aligned with its text; the accepted proposals become word
// regions of its ground truth (its own file, or its PAGE file when it came
// from one), in the page's word order, as Printed or Manuscript by the finder
// that found them. A page that has word regions already is left alone
// unless --force, and then keeps them: proposals only fill in the words it
// lacks. Pages run in parallel on all cores; on a terminal a progress line
// runs on standard output; each page that fails gets one line on standard
// error.
class NxProposeCommand
{
public:
    // Whether the program was started for proposals (first argument "--propose").
    static bool requested(int argc, char** argv);
    // Runs it and returns the exit status: 0 when no page failed, 1 when one
    // did, 2 for a command line it does not understand.
    static int run(int argc, char** argv);
    // The same on decoded arguments (without the program name).
    static int run(const QStringList& arguments);
};

} // namespace mrk
