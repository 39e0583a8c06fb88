#pragma once

#include <QString>
#include <QStringList>

namespace mrk {

// The command lines that make training material and the corpus report,
// without a window:
//   glyphmark --export lines|words [--out DIR] [--margin M] [--polygon]
//             [--split T,V,E [--seed N]] [--shard K/N] IMAGE_OR_FOLDER...
//   glyphmark --report [--out FILE] [--shard K/N] IMAGE_OR_FOLDER...
// Without --out the samples go to a folder "lines" or "words" in the current
// folder and the report to "corpus-report.html" there: never among the
// images unless --out says so.
class NxTrainingCommand
{
public:
    // Whether the program was started for the report (first argument "--report").
    static bool requested(int argc, char** argv);
    static int run(int argc, char** argv);

    // Whether an export names a training format ("--export lines" or "--export words").
    static bool handles(const QStringList& arguments);
    // Runs an export of lines or words, or the report, on decoded arguments
    // (without the program name). Returns the exit status: 0 when every page
    // was done, 1 when one failed, 2 for a command line it does not understand.
    static int run(const QStringList& arguments);

    static QString defaultFolderName(bool words) { return words ? "words" : "lines"; }
    static QString defaultReportName() { return "corpus-report.html"; }
    static const char* usage();
};

} // namespace mrk
