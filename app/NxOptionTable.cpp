/*
 * Builds the usage lines, the --help text and the man page from one static table of options, and
 * tells whether an argument names an option of a given section. helpText() and manPage() walk the
 * table once per section, so a new entry shows up in both, in table order. Both also share the
 * synopsis, the description and the exit status text. The help's running text is wrapped to 79
 * characters here, while the man page leaves line filling to roff and only has its texts escaped
 * by roff().
 */
#include "app/NxOptionTable.h"

#include <algorithm>

namespace mrk {

namespace {

using Section = NxOptionTable::Section;

// Kept as plain text, since usage() prints the lines as they are and manPage() escapes them
// itself. Only a comma ends an entry: neighbouring literals without one are joined, which is how
// the longer calls span two source lines.
const char* const synopsis[] = {
    "glyphmark [OPTION]... [IMAGE]",
    "glyphmark [OPTION]... -- IMAGE",
    "glyphmark --export page|alto [--out DIR] [--shard K/N] IMAGE_OR_FOLDER...",
    "glyphmark --export lines|words [--out DIR] [--margin M] [--polygon] [--split T,V,E [--seed N]] "
    "[--shard K/N] IMAGE_OR_FOLDER...",
    "glyphmark --check [--json] [--shard K/N] IMAGE_OR_FOLDER...",
    "glyphmark --propose [--language L] [--kind KIND] [--accept WHICH] [--force] [--shard K/N] "
    "IMAGE_OR_FOLDER...",
    "glyphmark --report [--out FILE] [--shard K/N] IMAGE_OR_FOLDER...",
};

// One paragraph without line breaks, because wrapped() splits at spaces only and would count a
// line break as part of a word.
const char description[] =
    "Opens IMAGE and steps through its folder to draw, type and check the ground truth of "
    "scanned document pages, kept beside each image in <name>_attributes.xml. The batch "
    "commands work on whole folders without a window. An OCR-D workspace (its folder or its "
    "mets.xml) stands for its page images in the workspace's order, each read from and saved "
    "into its PAGE file of the file group in use.";

const char exitStatus[] =
    "0 when everything worked, 1 when a page failed or no window could be opened, "
    "2 for a command line that is not understood.";

// A paragraph broken into lines of at most `width` characters, at spaces.
QString wrapped(const QString& text, int width)
{
    QString result;
    QString line;
    // Skipping empty parts turns a run of spaces into a single one.
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        // The 1 is the space before the word. At width 79 a line of 74 characters still takes a
        // word of 4 (74 + 1 + 4 = 79), but a word of 5 starts a new line. A word longer than the
        // width gets a line of its own, uncut, because an empty line is never broken.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            result += line + '\n';
            line.clear();
        }
        line += (line.isEmpty() ? "" : " ") + word;
    }
    // The last line is still pending when the loop ends. The result therefore always ends in a
    // line break, and an empty text gives just that.
    return result + line + '\n';
}

// The left column of the help, such as "--out DIR|FILE", or the names alone for a flag. helpText()
// both measures and prints it, so the two must agree.
QString column(const NxOptionTable::Option& option)
{
    return option.argument.isEmpty() ? option.names : option.names + ' ' + option.argument;
}

// roff takes a line starting with "." or "'" as a request and "\" as an escape;
// "-" is printed as a hyphen unless it is written "\-".
QString roff(QString text)
{
    // Backslashes go first: after the hyphens, this would escape the backslashes just put in, and
    // "-" would end up as "\e-" instead of "\-".
    text.replace('\\', "\\e");
    text.replace('-', "\\-");
    // Only the start of the text is checked, so callers pass text without line breaks. The "\&"
    // prints nothing and merely keeps the dot or quote from being first; it is added last so that
    // its own backslash stays unescaped.
    if (text.startsWith('.') || text.startsWith('\''))
        text.prepend("\\&");
    return text;
}

} // namespace

const std::vector<NxOptionTable::Option>& NxOptionTable::options()
{
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid. The order within a section is the order printed. --export has two entries because its
    // two kinds of output need different descriptions.
    static const std::vector<Option> table = {
        {"-h, --help", "", "Print the help and exit", Section::Program},
        {"-V, --version", "", "Print the version and exit", Section::Program},
        {"--", "", "Take every later argument as a file name, also one that starts with \"-\"",
         Section::Program},

        {"--export", "page|alto",
         "Write the ground truth of each page as a PAGE XML 2019 or ALTO 4.4 file named after the image",
         Section::Command},
        {"--export", "lines|words",
         "Cut line or word images with their texts (.gt.txt, lines.tsv, words.txt) for training a recogniser",
         Section::Command},
        {"--check", "", "Compare the words of each page with its reference text, one line per page",
         Section::Command},
        {"--propose", "", "Find the words of each page and write them into its ground truth",
         Section::Command},
        {"--report", "", "Write one HTML file that shows the corpus in numbers, charts and thumbnails",
         Section::Command},

        {"--out", "DIR|FILE",
         "Where the export writes (page|alto: default a folder beside the images; lines|words: default lines/ "
         "or words/ in the current folder); the file the report writes (default corpus-report.html)",
         Section::CommandOption},
        {"--shard", "K/N", "Work only on the pages whose position in the list is K modulo N (0 <= K < N)",
         Section::CommandOption},
        {"--json", "", "--check prints one JSON object per page instead of a line of text",
         Section::CommandOption},
        {"--language", "L", "--propose reads in Tesseract's language L (eng, deu+eng, Fraktur)",
         Section::CommandOption},
        {"--kind", "printed|handwritten|auto", "--propose uses the finder for this kind of writing (default auto)",
         Section::CommandOption},
        {"--accept", "all|confident", "--propose writes every proposal with a word or only the confident ones (default confident)",
         Section::CommandOption},
        {"--force", "", "--propose also fills in the words that pages with word regions lack",
         Section::CommandOption},
        {"--polygon", "", "--export lines|words makes everything outside the words' outlines white",
         Section::CommandOption},
        {"--split", "T,V,E", "--export lines|words puts whole pages into train/, validation/ and test/ by these shares",
         Section::CommandOption},
        {"--seed", "N", "The seed of --split, so that the same seed gives the same split",
         Section::CommandOption},
        {"--margin", "M", "--export lines|words cuts with a margin of M pixels, or M% of the line's height (lines: 25% unless set)",
         Section::CommandOption},
    };
    return table;
}

// "-h, --help" gives just "--help". The size test leaves out "--", which begins like a long name
// but only ends the options.
QStringList NxOptionTable::longNames(const Option& option)
{
    QStringList names;
    for (const QString& name : option.names.split(", "))
        if (name.startsWith("--") && name.size() > 2)
            names << name;
    return names;
}

bool NxOptionTable::isOption(const QString& argument, Section section)
{
    // Cuts the value off at the first "=", so "--shard=1/4" is looked up as "--shard". The value
    // itself is not checked here.
    const QString name = argument.section('=', 0, 0);
    for (const Option& option : options()) {
        if (option.section != section)
            continue;
        // Short names count too, so "-h" is found in Program. "--" is in the table for the help's
        // sake, yet is never reported as an option.
        for (const QString& each : option.names.split(", "))
            if (each == name && each != "--")
                return true;
    }
    return false;
}

QString NxOptionTable::version()
{
#ifdef GLYPHMARK_VERSION
    // The macro has to expand to a string literal, as QStringLiteral takes nothing else.
    return QStringLiteral(GLYPHMARK_VERSION);
#else
    return QStringLiteral("0");
#endif
}

QString NxOptionTable::usage()
{
    QString text;
    bool first = true;
    for (const char* line : synopsis) {
        // Seven spaces match the length of "usage: ", which lines the calls up below each other.
        text += (first ? "usage: " : "       ") + QString(line) + '\n';
        first = false;
    }
    return text;
}

QString NxOptionTable::helpText()
{
    QString text = usage() + '\n' + wrapped(description, 79);
    // Sets the order and the headings of the sections. A new Section value needs a row here and in
    // manPage(), or its options are printed in neither.
    const struct {
        Section section;
        const char* title;
    } parts[] = {
        {Section::Program, "Options"},
        {Section::Command, "Batch commands (no window)"},
        {Section::CommandOption, "Options of the batch commands"},
    };
    // The widest left column over all sections, so that the descriptions line up through the whole
    // help. At present that is "--kind printed|handwritten|auto" with 31 characters: padded to 33
    // after an indent of 2, it puts every description at the 36th character.
    int width = 0;
    for (const Option& option : options())
        width = std::max(width, int(column(option).size()));
    for (const auto& part : parts) {
        text += QString("\n%1:\n").arg(part.title);
        for (const Option& option : options())
            if (option.section == part.section)
                text += "  " + column(option).leftJustified(width + 2) + option.description + '\n';
    }
    text += "\n" + wrapped("Qt's own options (-platform NAME, -style NAME, -reverse, -display DISPLAY, ...) "
                            "work as well.", 79);
    text += wrapped(QString("Exit status: %1").arg(exitStatus), 79);
    return text;
}

QString NxOptionTable::versionText()
{
    return "glyphmark " + version() + '\n';
}

// Fixed text in here is already roff and carries its escapes by hand; text from the table and the
// shared constants goes through roff().
QString NxOptionTable::manPage()
{
    QString page;
    page += ".TH GLYPHMARK 1 \"\" \"glyphmark " + version() + "\" \"User Commands\"\n";
    page += ".SH NAME\nglyphmark \\- ground truth of scanned document pages\n";
    page += ".SH SYNOPSIS\n";
    // Without the .br after each call, roff would fill the calls into one paragraph.
    for (const char* line : synopsis)
        page += ".B " + roff(line) + "\n.br\n";
    // Not wrapped, unlike in the help: roff fills the paragraph to the width of the reader's
    // terminal.
    page += ".SH DESCRIPTION\n" + roff(description) + "\n";
    page += ".PP\nThe page's own keys and mouse actions are listed in the README.\n";

    const struct {
        Section section;
        const char* title;
    } parts[] = {
        {Section::Program, "OPTIONS"},
        {Section::Command, "BATCH COMMANDS"},
        {Section::CommandOption, "OPTIONS OF THE BATCH COMMANDS"},
    };
    for (const auto& part : parts) {
        page += QString(".SH %1\n").arg(part.title);
        for (const Option& option : options()) {
            if (option.section != part.section)
                continue;
            // .TP takes the next input line as the tag and what follows as the indented text, so
            // names and argument must stay on one line. The names are set in bold and the argument
            // in italics, with \fR going back to roman after each.
            page += ".TP\n\\fB" + roff(option.names) + "\\fR";
            if (!option.argument.isEmpty())
                page += " \\fI" + roff(option.argument) + "\\fR";
            // The line break ends the tag. The description now starts an input line, where a
            // leading dot or quote would matter, and roff() guards against that.
            page += "\n" + roff(option.description) + "\n";
        }
    }
    page += ".PP\nQt's own options (\\-platform NAME, \\-style NAME, \\-reverse, \\-display DISPLAY and "
            "the others of QApplication) work as well.\n";
    page += ".SH ENVIRONMENT\n"
            ".TP\n.B LANG, LC_ALL, LC_MESSAGES\nThe language of the window: German for de, English otherwise.\n"
            ".TP\n.B QT_LOGGING_RULES\nSwitches trace lines on, e.g. glyphmark.*=true.\n"
            ".TP\n.B DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM\nWhere the window opens; the batch "
            "commands need none of them.\n";
    page += ".SH FILES\n"
            ".TP\n.I <image base name>_attributes.xml\nThe ground truth of a page, beside its image.\n"
            ".TP\n.I ~/.config/Brightfold/Dir.conf\nThe window layout and the view options.\n"
            ".TP\n.I ~/.local/share/Brightfold/Dir/\nThe journal of unsaved edits and recovery copies.\n";
    page += ".SH EXIT STATUS\n" + roff(exitStatus) + "\n";
    return page;
}

} // namespace mrk
