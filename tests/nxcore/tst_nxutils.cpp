/*
 * Checks a family of exceptions, the conversion of numbers and durations to text, a timer, and
 * debug streams that discard what they are given. The expected texts are exact, including leading
 * spaces and line breaks, so a change of format shows up here. Some tables already hold the
 * computed text in an "actual" column, and the test slot only compares it. In those cases the code
 * under test runs while the table is being filled.
 */
#include "TestSupport.h"

#include "nxcore/NxUtils.h"

#include <QObject>
#include <QRegularExpression>

#include <limits>
#include <sstream>

class TestNxUtils : public QObject
{
    Q_OBJECT
private slots:
    void exceptionNames_data();
    void exceptionNames();
    void fullMessage_data();
    void fullMessage();
    void notFoundHandlerCatchesEmptyFile();
    void familyIsCopyable();

    void stringifyPlain_data();
    void stringifyPlain();
    void stringifyRounded_data();
    void stringifyRounded();
    void stringifyRoundedFloat_data();
    void stringifyRoundedFloat();

    void stringifyTime_data();
    void stringifyTime();
    void timerReportsElapsedTime();

    void debugOutputGoesNowhere();
};

namespace {

// Creates the exception directly and reads the name its constructor has set. Any type used here
// needs a constructor taking message, line and file.
template <typename E>
std::string nameOf()
{
    E e("m", 1, "f.cpp");
    return e.name;
}

} // namespace

void TestNxUtils::exceptionNames_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // A C++ type cannot be stored in a table column, so the name is looked up here and only the
    // resulting text goes into the row.
    QTest::newRow("base") << QString::fromStdString(nameOf<NxException>()) << "NxException";
    QTest::newRow("cast") << QString::fromStdString(nameOf<NxCastException>()) << "NxCastException";
    QTest::newRow("file") << QString::fromStdString(nameOf<NxFileException>()) << "NxFileException";
    QTest::newRow("not found") << QString::fromStdString(nameOf<NxFileNotFoundException>())
                               << "NxFileNotFoundException";
    QTest::newRow("empty file") << QString::fromStdString(nameOf<NxFileEmptyException>())
                                << "NxFileEmptyException";
    QTest::newRow("xml") << QString::fromStdString(nameOf<NxXMLException>()) << "NxXMLException";
}

void TestNxUtils::exceptionNames()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestNxUtils::fullMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    // The full text starts with a line break and ends with two, which sets it apart from the
    // output around it.
    QTest::newRow("cast failure")
        << "Sorry, I could not cast it to a string" << 42 << "nxcore/NxStringify.cpp"
        << "\n>> NxCastException: Sorry, I could not cast it to a string\n   in line: 42 in file: "
           "nxcore/NxStringify.cpp\n\n";
    // Neither an empty message nor a negative line number gets special treatment; both appear as
    // given.
    QTest::newRow("empty message") << "" << -7 << "a.cpp"
                                   << "\n>> NxCastException: \n   in line: -7 in file: a.cpp\n\n";
}

void TestNxUtils::fullMessage()
{
    QFETCH(QString, message);
    QFETCH(int, line);
    QFETCH(QString, file);
    QFETCH(QString, expected);

    const NxCastException e(message.toStdString(), line, file.toStdString());
    QCOMPARE(QString::fromStdString(e.fullMessage()), expected);
    // Handlers show what() to the user: the message and nothing else.
    QCOMPARE(QString::fromUtf8(e.what()), message);
}

void TestNxUtils::notFoundHandlerCatchesEmptyFile()
{
    bool caught = false;
    try {
        // The handler is for the more general type. The exception must still report the name of
        // the type that was thrown.
        throw NxFileEmptyException("no file name", __LINE__, __FILE__);
    } catch (const NxFileNotFoundException& e) {
        caught = true;
        QCOMPARE(QString::fromStdString(e.name), QString("NxFileEmptyException"));
        QVERIFY(QString::fromStdString(e.fullMessage()).startsWith("\n>> NxFileEmptyException: no file name"));
    }
    QVERIFY(caught);

    // The whole family reaches a handler for the base and for std::exception.
    try {
        throw NxXMLException("broken", 3, "x.cpp");
    } catch (const NxException& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("broken"));
    }
    // Through std::exception only what() is available, and it must still return the message passed
    // in.
    try {
        throw NxFileNotFoundException("missing", 3, "x.cpp");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("missing"));
    }
}

void TestNxUtils::familyIsCopyable()
{
    NxFileEmptyException original("gone", 12, "src/io.cpp");
    const NxFileEmptyException copy = original;
    // Changing the original after the copy shows that the copy holds its own text.
    original.msg = "changed";
    QCOMPARE(QString::fromStdString(copy.msg), QString("gone"));
    QCOMPARE(copy.line, 12);
    QCOMPARE(QString::fromStdString(copy.file), QString("src/io.cpp"));
    QCOMPARE(QString::fromStdString(copy.name), QString("NxFileEmptyException"));
}

void TestNxUtils::stringifyPlain_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("int zero") << QString::fromStdString(stringify(0)) << "0";
    QTest::newRow("negative int") << QString::fromStdString(stringify(-17)) << "-17";
    // The largest 32-bit unsigned value, 2^32 - 1; a detour through int would print -1.
    QTest::newRow("largest unsigned") << QString::fromStdString(stringify(4294967295u)) << "4294967295";
    QTest::newRow("float third") << QString::fromStdString(stringify(1.0f / 3.0f)) << "0.333333";
    QTest::newRow("double six digits") << QString::fromStdString(stringify(3.14159265358979)) << "3.14159";
    QTest::newRow("double no trailing zeros") << QString::fromStdString(stringify(2.5)) << "2.5";
    // Plain conversion gives six significant digits. Eight digits before the decimal point do not
    // fit, so the notation switches to an exponent.
    QTest::newRow("double scientific") << QString::fromStdString(stringify(12345678.0)) << "1.23457e+07";
    QTest::newRow("float whole") << QString::fromStdString(stringify(60.0f)) << "60";
}

void TestNxUtils::stringifyPlain()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestNxUtils::stringifyRounded_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two thirds") << 2.0 / 3.0 << 2.0 << "0.67";
    // 0.125 and 0.375 are exact in binary, so these are true halves: 12.5 goes to the even 12, and
    // 37.5 to the even 38.
    QTest::newRow("half to even down") << 0.125 << 2.0 << "0.12";
    QTest::newRow("half to even up") << 0.375 << 2.0 << "0.38";
    QTest::newRow("up to whole") << 59.6 << 0.0 << "60";
    QTest::newRow("2.5 to even") << 2.5 << 0.0 << "2";
    QTest::newRow("3.5 to even") << 3.5 << 0.0 << "4";
    QTest::newRow("negative half") << -2.5 << 0.0 << "-2";
    QTest::newRow("one decimal") << 1234.5678 << 1.0 << "1234.6";
    QTest::newRow("degrees, three decimals") << 28.64788975654116 << 3.0 << "28.648";
    // Negative decimals round before the decimal point: 1234 is 12.34 hundreds, which rounds to 12
    // and gives 1200.
    QTest::newRow("negative decimals") << 1234.0 << -2.0 << "1200";
    // Beyond the 32-bit range the whole number is kept as it is.
    QTest::newRow("beyond int range") << 1e10 << 0.0 << "1e+10";
    // Even the unscaled value is below the 32-bit minimum of -2147483648.
    QTest::newRow("beyond int range negative") << -3e9 << 1.0 << "-3e+09";
}

void TestNxUtils::stringifyRounded()
{
    QFETCH(double, value);
    QFETCH(double, decimals);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(stringify(value, decimals)), expected);
}

void TestNxUtils::stringifyRoundedFloat_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<double>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("half to even") << 0.125f << 2.0 << "0.12";
    QTest::newRow("up to whole") << 59.6f << 0.0 << "60";
    // 87.25 is exact as a float too; scaled by 10 it is 872.5, which goes to the even 872.
    QTest::newRow("accuracy percent") << 87.25f << 1.0 << "87.2";
    QTest::newRow("third") << 1.0f / 3.0f << 3.0 << "0.333";
}

void TestNxUtils::stringifyRoundedFloat()
{
    QFETCH(float, value);
    QFETCH(double, decimals);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(stringify(value, decimals)), expected);
}

void TestNxUtils::stringifyTime_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("expected");
    // The text begins with a space, so it can follow a word directly. Below one second the unit is
    // milliseconds.
    QTest::newRow("half second") << 0.5 << " 500 ms";
    QTest::newRow("zero") << 0.0 << " 0 ms";
    // A negative duration is below one second as well and keeps its sign: -0.25 * 1000 = -250.
    QTest::newRow("wrapped reading") << -0.25 << " -250 ms";
    QTest::newRow("one second") << 1.0 << " 1 sec";
    QTest::newRow("seconds") << 2.5 << " 2.5 sec";
    QTest::newRow("just below a minute") << 59.5 << " 59.5 sec";
    QTest::newRow("one minute") << 60.0 << " 1 min 0 sec";
    QTest::newRow("minutes") << 125.0 << " 2 min 5 sec";
    // The full minutes are split off before the rest is rounded: 119.6 - 60 = 59.6 gives 60 sec,
    // with no carry into the minutes.
    QTest::newRow("remainder rounds to 60") << 119.6 << " 1 min 60 sec";
    QTest::newRow("just below an hour") << 3599.0 << " 59 min 59 sec";
    QTest::newRow("one hour") << 3600.0 << " 1 hours 0 min";
    QTest::newRow("hours") << 5400.0 << " 1 hours 30 min";
    // The same with hours: 7199 - 3600 = 3599 seconds are 59.98 minutes, shown as 60.
    QTest::newRow("minute remainder rounds to 60") << 7199.0 << " 1 hours 60 min";
}

void TestNxUtils::stringifyTime()
{
    QFETCH(double, seconds);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(NxTimer::stringifyTime(seconds)), expected);
}

void TestNxUtils::timerReportsElapsedTime()
{
    // A fresh timer has run for far less than a second.
    const QRegularExpression shortTime("^ \\d+ ms$");
    NxTimer timer;
    const QString total = QString::fromStdString(timer.getTotal());
    // The exact number varies from run to run, so only the form is checked: one space, digits and
    // the millisecond unit.
    QVERIFY2(shortTime.match(total).hasMatch(), qPrintable(total));

    std::ostringstream stream;
    stream << "took" << timer;
    const QString streamed = QString::fromStdString(stream.str());
    QVERIFY2(streamed.startsWith("took "), qPrintable(streamed));
    // mid(4) drops "took" but keeps the space after it, which the pattern requires. The match also
    // shows that exactly one space stands between word and time.
    QVERIFY2(shortTime.match(streamed.mid(4)).hasMatch(), qPrintable(streamed));
}

void TestNxUtils::debugOutputGoesNowhere()
{
    nxModule << "text-number trace " << 42 << std::endl;
    nxDebug << 1.5;
    nxInfo << "info";
    nxWarning << "warning";
    // A standard stream without a buffer is in the bad state from the start, and insertions into
    // it write nothing.
    QVERIFY(nxModule.bad());
    QVERIFY(nxDebug.bad());
    QCOMPARE(nxModule.rdbuf(), nullptr);
    // The streams of one source file are separate objects of their own classes.
    NxDebugStream* asDebug = &nxModule;
    QVERIFY(asDebug != &nxDebug);

    // Nothing is compared here. The calls only have to accept printf-style arguments and return.
    printDebug(1, "the size is < 0: %s\n", "<-1, 2>");
    printDebug(2, "local attr ptr: %i\n", 7);
}

GLYPHMARK_TEST_MAIN(TestNxUtils)
#include "tst_nxutils.moc"
