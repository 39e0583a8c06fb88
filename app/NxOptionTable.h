#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace mrk {

// Every option of the program in one table, so that `--help`, the man page
// and the check for options the program does not know cannot drift apart.
// The texts are English: the command line and the man page speak the
// language of the shell tools beside them.
class NxOptionTable
{
public:
    enum class Section {
        Program,      // options of the window
        Command,      // a batch command, which opens no window
        CommandOption // options the batch commands take
    };

    struct Option {
        QString names;       // "-h, --help"
        QString argument;    // "DIR", empty for a flag
        QString description; // one line
        Section section;
    };

    static const std::vector<Option>& options();

    // The long names of one option ("--help"), or of its first entry of names.
    static QStringList longNames(const Option& option);
    // Whether `argument` (such as "--shard=1/4") is one of the options of
    // `section`.
    static bool isOption(const QString& argument, Section section);

    static QString version();
    // "usage: glyphmark ..." lines, one per way to call the program.
    static QString usage();
    static QString helpText();
    static QString versionText();
    // The page for man(1), in roff.
    static QString manPage();
};

} // namespace mrk
