#pragma once

// Test entry points that keep every test away from the user's own settings:
// the settings store is redirected into a temporary folder before the
// application object exists, and the application identity is the program's.

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace glyphmark_test {

inline QTemporaryDir& settingsSandbox()
{
    static QTemporaryDir dir;
    return dir;
}

// Call before the QApplication is made.
inline void isolateSettings()
{
    QTemporaryDir& dir = settingsSandbox();
    const QByteArray root = dir.path().toLocal8Bit();
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setDefaultFormat(QSettings::NativeFormat);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path() + "/config");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path() + "/config");
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, dir.path() + "/system");
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.path() + "/system");
}

inline void setIdentity()
{
    QCoreApplication::setOrganizationName("Brightfold");
    QCoreApplication::setApplicationName("Dir");
}

} // namespace glyphmark_test

// Runs a helper that reports failures through QTest and stops the calling
// test function when it failed.
#define CHECKED(call)                                                    \
    do {                                                                 \
        call;                                                            \
        if (QTest::currentTestFailed())                                  \
            return;                                                      \
    } while (false)

// Like QTEST_MAIN, with the settings store isolated first.
#define GLYPHMARK_TEST_MAIN(TestObject)                                  \
    int main(int argc, char** argv)                                      \
    {                                                                    \
        glyphmark_test::isolateSettings();                               \
        QApplication app(argc, argv);                                    \
        glyphmark_test::setIdentity();                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                         \
        TestObject tc;                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                       \
        return QTest::qExec(&tc, argc, argv);                            \
    }
