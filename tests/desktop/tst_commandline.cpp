/*
 * Checks the command line at two levels. Some slots start the built executable as a child process
 * and compare its exit status and both output streams; others hand an argument vector to
 * NxCommandLine inside this process. A slot with a `_data` partner runs once per row, and its
 * QFETCH names and types must match the columns added there. The statuses expected are 0 for help
 * and version, 2 for wrong arguments and 1 when the window finds no display.
 */
#include "TestSupport.h"

#include "app/NxCommandLine.h"
#include "app/NxOptionTable.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <vector>

using namespace mrk;

namespace {

// The initial -1 differs from the statuses expected here (0, 1 and 2), so a hang or a crash fails
// the status comparison without a separate flag.
struct Outcome {
    int status = -1; // -1: did not end by itself, or crashed
    QString out;
    QString err;
};

// The program run as a shell runs it; `display` empty takes every display
// away, as on a server or in a CI job.
Outcome runProgram(const QStringList &arguments, const QString &display = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform inherited from the test run, such as offscreen, would let the child open its
    // window without a display.
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.remove("DISPLAY");
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(GLYPHMARK_EXECUTABLE, arguments);
    Outcome outcome;
    // This is false after 30 seconds, but also when the program could not be started. Both return
    // status -1 with empty texts.
    if (!process.waitForFinished(30000)) {
        process.kill();
        // The second wait lets the killed child end before its QProcess is destroyed.
        process.waitForFinished();
        return outcome;
    }
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    // An exit code has a meaning only after a normal exit. A crash keeps -1, but the output read
    // so far is returned with it.
    if (process.exitStatus() == QProcess::NormalExit)
        outcome.status = process.exitCode();
    return outcome;
}

// Here args[0] must be the program's name, whereas the arguments of runProgram start after it.
// `mistake` must not be null.
NxCommandLine::Request requestOf(const QStringList &args, QString *mistake)
{
    // argv holds bare pointers into these arrays, so they are all stored before the first pointer
    // is taken, and they live until the request has been read.
    std::vector<QByteArray> bytes;
    for (const QString &a : args)
        bytes.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    // As in main, a null pointer follows the last argument and is not counted: {"glyphmark", "-"}
    // gives a count of 2 and three entries.
    argv.push_back(nullptr);
    NxCommandLine line(int(args.size()), argv.data());
    *mistake = line.mistake();
    return line.request();
}

} // namespace

// What a shell user and a script get from the command line, without a
// display: answers, exit statuses, one line for each mistake.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << QStringList{"--help"} << NxOptionTable::helpText();
        QTest::newRow("-h") << QStringList{"-h"} << NxOptionTable::helpText();
        QTest::newRow("--version") << QStringList{"--version"} << NxOptionTable::versionText();
        QTest::newRow("-V") << QStringList{"-V"} << NxOptionTable::versionText();
        QTest::newRow("help after an image") << QStringList{"page.png", "--help"} << NxOptionTable::helpText();
    }
    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const Outcome outcome = runProgram(arguments);
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.out, expected);
        QCOMPARE(outcome.err, QString());
    }

    void helpNamesEveryOption()
    {
        const QString help = NxOptionTable::helpText();
        QVERIFY(help.startsWith("usage: glyphmark"));
        // The names are written out by hand, so an option dropped from the table is noticed here.
        // The pattern wants a line that starts with two spaces, an optional short form such as
        // "-h, ", the name, and then a space or line end; a mention inside a description or a
        // longer name does not count.
        for (const char *name : {"--help", "--version", "--export", "--check", "--propose", "--report", "--out",
                                 "--shard", "--json", "--language", "--kind", "--accept", "--force", "--polygon",
                                 "--split", "--seed", "--margin"})
            QVERIFY2(help.contains(QRegularExpression("^  (-\\w, )?" + QString(name) + "[ \\n]",
                                                      QRegularExpression::MultilineOption)),
                     name);
        // One line each.
        for (const NxOptionTable::Option &option : NxOptionTable::options())
            QVERIFY(!option.description.contains('\n'));
        QVERIFY(NxOptionTable::versionText().startsWith("glyphmark " + NxOptionTable::version()));
    }

    void mistakesEndWithStatus2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("line");
        QTest::newRow("unknown long option") << QStringList{"--frobnicate", "page.png"}
                                             << "glyphmark: unknown option --frobnicate";
        QTest::newRow("unknown short option") << QStringList{"-x"} << "glyphmark: unknown option -x";
        // The swapped letters are intended: a wrong option is reported even when an image came
        // before it.
        QTest::newRow("after the image") << QStringList{"page.png", "--verison"} << "glyphmark: unknown option --verison";
        QTest::newRow("batch option alone") << QStringList{"--json", "corpus"}
                                            << "glyphmark: option --json works only with a batch command";
        QTest::newRow("batch command not first") << QStringList{"corpus", "--check"}
                                                 << "glyphmark: the batch command --check must be the first argument";
        // Nothing follows -style, so its value is missing. With "-style --help" the second word is
        // the value, as a row of optionsTheWindowTakes shows.
        QTest::newRow("Qt option without its value") << QStringList{"-style"}
                                                     << "glyphmark: option -style needs a value";
    }
    void mistakesEndWithStatus2()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, line);
        // With a display that does not exist: a mistake is answered before any is needed.
        const Outcome outcome = runProgram(arguments, ":4711");
        QCOMPARE(outcome.status, 2);
        QCOMPARE(outcome.out, QString());
        // The whole of stderr is compared, so an extra warning, for instance from Qt about the
        // display, fails the row too.
        QCOMPARE(outcome.err, line + '\n' + NxOptionTable::usage());
    }

    void optionsTheWindowTakes_data()
    {
        QTest::addColumn<QStringList>("args");
        // The enum is carried as int, so a failed comparison prints both numbers.
        QTest::addColumn<int>("request");
        QTest::newRow("image") << QStringList{"glyphmark", "page.png"} << int(NxCommandLine::Request::Window);
        QTest::newRow("Qt's platform") << QStringList{"glyphmark", "-platform", "offscreen", "page.png"}
                                       << int(NxCommandLine::Request::Window);
        QTest::newRow("Qt's option with two dashes") << QStringList{"glyphmark", "--platform", "offscreen"}
                                                     << int(NxCommandLine::Request::Window);
        QTest::newRow("Qt's style with =") << QStringList{"glyphmark", "-style=fusion"}
                                           << int(NxCommandLine::Request::Window);
        QTest::newRow("Qt's flag") << QStringList{"glyphmark", "-reverse", "page.png"}
                                   << int(NxCommandLine::Request::Window);
        // Everything behind "--" is a file name, so this --help asks for no help.
        QTest::newRow("option-like file after dashes") << QStringList{"glyphmark", "--", "--help", "-x"}
                                                       << int(NxCommandLine::Request::Window);
        QTest::newRow("a lone dash is a name") << QStringList{"glyphmark", "-"} << int(NxCommandLine::Request::Window);
        QTest::newRow("value of a Qt option") << QStringList{"glyphmark", "-style", "--help"}
                                              << int(NxCommandLine::Request::Window);
        QTest::newRow("help") << QStringList{"glyphmark", "--help"} << int(NxCommandLine::Request::Help);
        // Starting with a known option's name is not enough: --helpme is unknown.
        QTest::newRow("unknown") << QStringList{"glyphmark", "--helpme"} << int(NxCommandLine::Request::Mistake);
    }
    void optionsTheWindowTakes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, request);
        QString mistake;
        QCOMPARE(int(requestOf(args, &mistake)), request);
        // There must be a message exactly when the request is Mistake; a leftover text with
        // another request fails as well.
        QCOMPARE(mistake.isEmpty(), request != int(NxCommandLine::Request::Mistake));
    }

    void missingDisplayIsOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display");
        // The empty string makes runProgram leave DISPLAY unset; ":4711" below sets it to a
        // display that cannot be reached.
        QTest::newRow("no display set") << QStringList{"page.png"} << "";
        QTest::newRow("file names after dashes") << QStringList{"--", "--frobnicate"} << "";
        QTest::newRow("display not there") << QStringList{"page.png"} << ":4711";
    }
    void missingDisplayIsOneLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        const Outcome outcome = runProgram(arguments, display);
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.out, QString());
        // Exactly one line break means that Qt's own messages about its platform plugin must not
        // reach the user.
        QCOMPARE(outcome.err.count('\n'), 1);
        QVERIFY2(outcome.err.startsWith("glyphmark: ") && outcome.err.contains("the window"), qPrintable(outcome.err));
        QVERIFY(outcome.err.contains("--help"));
    }

    void batchCommandsStillNeedNoDisplay()
    {
        // Status 2 with the usage of --export shows that the batch command was reached; a start
        // that looked for a display would end with 1.
        const Outcome outcome = runProgram({"--export", "page"});
        QCOMPARE(outcome.status, 2);
        QVERIFY(outcome.err.startsWith("usage: glyphmark --export"));
    }
};

GLYPHMARK_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
