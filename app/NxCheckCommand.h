#pragma once

#include <QString>
#include <QStringList>

namespace mrk {

// Checks pages against their reference texts without a window:
//   glyphmark --check [--json] [--shard K/N] IMAGE_OR_FOLDER...
// One line per page: its word count, how many follow its reference text,
// the text's source and the first mismatch; with --json one JSON object per
// page and line. Pages are checked in parallel on all cores; when standard
// output is a terminal a progress line runs there between the results.
class NxCheckCommand
{
public:
    // Whether the program was started for a check (first argument "--check").
    static bool requested(int argc, char** argv);
    // Runs the check and returns the exit status: 0 when every page with a
    // text follows it, 1 when one does not or cannot be read, 2 for a command
    // line it does not understand.
    static int run(int argc, char** argv);
    // The same on decoded arguments (without the program name).
    static int run(const QStringList& arguments);
};

} // namespace mrk
