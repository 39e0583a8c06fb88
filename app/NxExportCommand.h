#pragma once

#include <QString>
#include <QStringList>

namespace mrk {

// Exports pages without a window:
//   glyphmark --export page|alto [--out DIR] [--shard K/N] IMAGE_OR_FOLDER...
// Every image given, and every image of every folder given, is written as a
// PAGE XML 2019 or ALTO 4.4 file named after the image, into DIR or else into
// a folder "page-2019" or "alto" beside the image. Pages are exported in
// parallel on all cores. On a terminal a progress line runs on standard
// output; each page that fails gets one line on standard error.
class NxExportCommand
{
public:
    // Whether the program was started for an export (first argument
    // "--export").
    static bool requested(int argc, char** argv);
    // Runs the export and returns the exit status: 0 when every page was
    // exported, 1 when one failed, 2 for a command line it does not understand.
    static int run(int argc, char** argv);
    // The same on decoded arguments (without the program name); progress
    // goes to standard output only when it is a terminal.
    static int run(const QStringList& arguments);

    // The folder a page is exported to without --out.
    static QString defaultFolderName(bool alto);
};

} // namespace mrk
