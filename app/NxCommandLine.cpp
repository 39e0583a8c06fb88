/*
 * Splits the program's arguments at "--" and decides, before any application object exists,
 * whether to open the window or to end with a message. The constructor does the splitting and
 * scans the part meant for Qt once; answer() later turns the stored outcome into output and an
 * exit status. The image name is looked up last, because it depends on Qt having removed its own
 * options from the shared argument array.
 */
#include "app/NxCommandLine.h"

#include "app/NxOptionTable.h"
#include "nxcore/NxRawName.h"

#include <QFile>

#include <cstdio>
#include <cstring>

namespace mrk {

// "glyphmark -style fusion -- -reverse" gives Qt the first three arguments and makes "-reverse" a
// file. Only the first "--" separates; a second one is itself a file name.
NxCommandLine::NxCommandLine(int argc, char** argv)
{
    bool dashes = false;
    for (int i = 0; i < argc; ++i) {
        if (!argv[i])
            break;
        if (dashes)
            files.emplace_back(argv[i]);
        else if (i > 0 && std::strcmp(argv[i], "--") == 0)
            dashes = true;
        else
            qt.push_back(argv[i]);
    }
    // Counted before the closing null is added, as in main(), where argv[argc] is null but not
    // part of argc.
    qtCount = int(qt.size());
    qt.push_back(nullptr);
    lookAtOptions();
}

namespace {

// The options QApplication takes away for itself, with one or two leading
// dashes; those of the first list take the next argument as their value
// (or after "=").
const char* const qtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                      "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                      "style", "stylesheet", "display", "name", "title", "qmljsdebugger"};
// These must match the whole argument: "-sync=1" is not accepted as a flag.
const char* const qtFlagOptions[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};

// 1: a Qt option that takes a value, 0: a Qt flag, -1: not Qt's.
int qtOption(const QString& argument, QString* name)
{
    QString bare = argument.mid(argument.startsWith("--") ? 2 : 1);
    *name = bare.section('=', 0, 0);
    // "-style fusion" gives 1, and the caller skips the next argument. "-style=fusion" already
    // carries its value and gives 0, so nothing more is skipped.
    for (const char* option : qtValueOptions)
        if (*name == QLatin1String(option))
            return bare.contains('=') ? 0 : 1;
    for (const char* option : qtFlagOptions)
        if (bare == QLatin1String(option))
            return 0;
    return -1;
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

void NxCommandLine::lookAtOptions()
{
    // The first help, version or unknown option ends the scan: "--help --frobnicate" shows the
    // help, the reverse order reports the mistake.
    for (int i = 1; i < qtCount; ++i) {
        const QString argument = QFile::decodeName(qt[i]);
        // File names and a lone "-" are not options and are passed over.
        if (argument.size() < 2 || !argument.startsWith('-'))
            continue;
        if (argument == "-h" || argument == "--help") {
            asked = Request::Help;
            return;
        }
        if (argument == "-V" || argument == "--version") {
            asked = Request::Version;
            return;
        }
        QString qtName;
        const int qtKind = qtOption(argument, &qtName);
        if (qtKind >= 0) {
            // Takes everything after the first "=", so a value may contain further equals signs.
            QString value = argument.section('=', 1);
            if (qtKind == 1) {
                // The end of the list is also where "--" stood, so "-platform -- a.png" is a
                // missing value, not a platform called "a.png".
                if (i + 1 >= qtCount) {
                    asked = Request::Mistake;
                    wrong = "option " + argument + " needs a value";
                    return;
                }
                // Moves past the value, which would otherwise be judged as an option if it began
                // with a dash.
                value = QFile::decodeName(qt[++i]);
            }
            if (qtName == "platform")
                platform = value;
            continue;
        }
        asked = Request::Mistake;
        if (NxOptionTable::isOption(argument, NxOptionTable::Section::Command))
            wrong = "the batch command " + argument.section('=', 0, 0) + " must be the first argument";
        else if (NxOptionTable::isOption(argument, NxOptionTable::Section::CommandOption))
            wrong = "option " + argument.section('=', 0, 0) + " works only with a batch command";
        else
            wrong = "unknown option " + argument;
        return;
    }
}

QString NxCommandLine::missingDisplay() const
{
    // The option goes before the environment variable. Any platform named in either way is
    // accepted without looking for a display, since it may not need one.
    QString name = platform;
    if (name.isEmpty())
        name = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    // Qt tries the platforms of a list such as "wayland;xcb" in turn.
    if (!name.isEmpty())
        return QString();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
               "the batch commands need none, see glyphmark --help";
    return QString();
}

int NxCommandLine::answer() const
{
    switch (asked) {
    case Request::Help:
        print(stdout, NxOptionTable::helpText());
        return 0;
    case Request::Version:
        print(stdout, NxOptionTable::versionText());
        return 0;
    case Request::Mistake:
        print(stderr, "glyphmark: " + wrong + '\n' + NxOptionTable::usage());
        return 2;
    case Request::Window:
        break;
    }
    // Reached only for a window request, so help, version and mistakes are answered on a machine
    // without a display too.
    const QString display = missingDisplay();
    if (!display.isEmpty()) {
        print(stderr, "glyphmark: " + display + '\n');
        return 1;
    }
    return -1;
}

QByteArray NxCommandLine::imageBytes() const
{
    // Valid only after the application object has taken its options out: before that, "glyphmark
    // -style fusion a.png" has "-style" here, afterwards "a.png". A name before "--" wins over
    // those after it.
    if (qtCount > 1 && qt[1])
        return QByteArray(qt[1]);
    if (!files.empty())
        return files.front();
    return QByteArray();
}

QString NxCommandLine::imagePath() const
{
    return NxRawName::decode(imageBytes());
}

} // namespace mrk
