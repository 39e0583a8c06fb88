#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace mrk {

// The program's arguments, split before the application object sees them:
// everything after "--" is a file name, even when it looks like one of Qt's
// own options ("-reverse"), so Qt is only given what comes before.
//
//   NxCommandLine args(argc, argv);
//   QApplication app(args.qtArgc(), args.qtArgv());
//   QString image = args.imagePath();
class NxCommandLine
{
public:
    NxCommandLine(int argc, char** argv);

    // For the application object, which removes the options it knows from
    // both; they must outlive it.
    int& qtArgc() { return qtCount; }
    char** qtArgv() { return qt.data(); }

    // The image to open, empty when none is named: the first argument that
    // Qt left over, or else the first after "--". The bytes are turned into
    // a file name the way a folder listing turns them (NxRawName), so that a
    // name that is not UTF-8 still stands for its file.
    QString imagePath() const;

    // What the arguments before "--" ask for, looked at before any window or
    // display is needed.
    enum class Request {
        Window,  // open the window (on the image, if one is named)
        Help,    // --help
        Version, // --version
        Mistake  // an option the window does not know
    };
    Request request() const { return asked; }
    // The line that names the mistake ("unknown option --frobnicate").
    QString mistake() const { return wrong; }

    // Answers --help and --version on standard output, a mistake and a
    // missing display on standard error. Returns the exit status when the
    // program ends here, -1 when the window is to be opened.
    int answer() const;
    // Why no window can be opened, judged from the environment and the
    // -platform option alone; empty when a display may be there.
    QString missingDisplay() const;

private:
    void lookAtOptions();
    QByteArray imageBytes() const;

    std::vector<char*> qt; // the program name and the arguments before "--", then a null
    int qtCount = 0;
    std::vector<QByteArray> files; // the arguments after "--"
    Request asked = Request::Window;
    QString wrong;
    QString platform; // of a -platform option
};

} // namespace mrk
