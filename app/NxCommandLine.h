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

private:
    QByteArray imageBytes() const;

    std::vector<char*> qt; // the program name and the arguments before "--", then a null
    int qtCount = 0;
    std::vector<QByteArray> files; // the arguments after "--"
};

} // namespace mrk
