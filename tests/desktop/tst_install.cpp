/*
 * Installs the build once into a temporary prefix and examines the result. initTestCase runs
 * `cmake --install`; the slots after it read the installed files, start the installed program or
 * hand files to outside validators. They all share one prefix, so a slot that changes it must
 * restore it before it can fail. Desktop entry, icons and metainfo are looked up under the id that
 * NxDirViewer declares, which ties their names to the window's. Validator slots are skipped where
 * the tool is not found.
 */
#include "TestSupport.h"

#include "app/NxDirViewer.h"
#include "app/NxOptionTable.h"
#include "loader/NxLoader.h"
#include "loader/NxImageLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace mrk;

// `cmake --install` into a prefix of its own, looked at as a desktop and a
// packager would: the files where the desktop looks for them, and the
// validators of the desktop entry and the metainfo content with them.
class TestInstall : public QObject
{
    Q_OBJECT

private:
    // The directory lives as long as the test object and is deleted with it.
    QTemporaryDir prefix;
    QString id = QString::fromLatin1(NxDirViewer::desktopId);

    QString installed(const QString &path) const { return prefix.filePath(path); }
    QString desktopFile() const { return installed("share/applications/" + id + ".desktop"); }
    QString metainfoFile() const { return installed("share/metainfo/" + id + ".metainfo.xml"); }

    // The value of a key of the desktop entry's main group.
    QString entry(const QString &key) const
    {
        QFile file(desktopFile());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        // The first line that begins with the key and '=' wins, so "Name" does not stop at
        // "Name[de]=". For "TryExec=glyphmark", mid(8) returns "glyphmark". A missing file and a
        // missing key both give an empty string, which the comparisons then reject.
        for (const QString &line : lines)
            if (line.startsWith(key + '='))
                return line.mid(key.size() + 1);
        return QString();
    }

    static int run(const QString &program, const QStringList &arguments, QString *output)
    {
        QProcess process;
        // Both streams land in `output`, so a caller that compares it exactly also rejects
        // anything printed to stderr.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // -1 stands for a program that did not start, took over 60 seconds or crashed. On this
        // path *output is left untouched.
        if (!process.waitForFinished(60000))
            return -1;
        *output = QString::fromUtf8(process.readAll());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(prefix.isValid());
        QString output;
        // If the installation fails, QTest runs none of the other slots, and cmake's own output is
        // the message.
        const int status = run(GLYPHMARK_CMAKE, {"--install", GLYPHMARK_BUILD_DIR, "--prefix", prefix.path()}, &output);
        QVERIFY2(status == 0, qPrintable(output));
    }

    void filesArePresent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("program") << "bin/glyphmark";
        QTest::newRow("desktop entry") << "share/applications/" + id + ".desktop";
        QTest::newRow("metainfo") << "share/metainfo/" + id + ".metainfo.xml";
        QTest::newRow("man page") << "share/man/man1/glyphmark.1";
        QTest::newRow("German") << "share/glyphmark/translations/glyphmark_de.qm";
        QTest::newRow("recogniser module") << QStringLiteral(GLYPHMARK_MODULE_PATH);
        // arg(size) fills both places of %1: 48 gives "hicolor/48x48/apps/". iconsHaveTheirSize
        // repeats this list, so a new size belongs in both.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QString("icon %1").arg(size)))
                << QString("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(id);
        QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/" + id + ".svg";
    }
    void filesArePresent()
    {
        QFETCH(QString, path);
        const QFileInfo file(installed(path));
        QVERIFY2(file.isFile(), qPrintable(path));
        QVERIFY(file.size() > 0);
    }

    void iconsHaveTheirSize()
    {
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            // A file that cannot be read gives a null image of size 0x0, so the size comparison
            // fails before a pixel is read.
            const QImage icon(installed(QString("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(id)));
            QCOMPARE(icon.size(), QSize(size, size));
            // Drawn, not an empty canvas: the page covers the middle.
            QVERIFY(qAlpha(icon.pixel(size / 2, size / 2)) > 200);
        }
        // The SVG is checked as text, which needs no SVG support in Qt.
        QFile svg(installed("share/icons/hicolor/scalable/apps/" + id + ".svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        QVERIFY(text.contains("<svg") && text.contains("viewBox=\"0 0 32 32\"") && text.contains("<path"));
    }

    void installedProgramRuns()
    {
        QString output;
        QCOMPARE(run(installed("bin/glyphmark"), {"--version"}, &output), 0);
        QCOMPARE(output, NxOptionTable::versionText());
    }

    // The installed program reads printed words with the module installed
    // beside it, never with the build's, and says so when it is missing.
    void installedProgramFindsWords()
    {
        QTemporaryDir pages;
        QVERIFY(pages.isValid());
        QImage page(900, 300, QImage::Format_Grayscale8);
        // A new QImage has undefined content; 255 makes the page white.
        page.fill(255);
        {
            // The block ends the painter before the image is saved.
            QPainter painter(&page);
            QFont font("DejaVu Serif");
            // Pixels instead of points keep the text's size independent of the screen's
            // resolution.
            font.setPixelSize(44);
            painter.setFont(font);
            painter.drawText(QRect(40, 40, 820, 220), Qt::AlignLeft | Qt::TextWordWrap,
                             "Seven lazy dogs sleep under the old oak tree");
        }
        const QString image = pages.filePath("page-1.png");
        QVERIFY(page.save(image));
        QString output;
        const QString program = installed("bin/glyphmark");
        // The accepted words are stored as ground truth, which readGroundTruth then finds from the
        // image's path.
        QCOMPARE(run(program, {"--propose", "--kind", "printed", "--accept", "all", image}, &output), 0);
        QString error;
        const std::unique_ptr<NxGT> found = NxLoader::readGroundTruth(QFileInfo(image), &error);
        QVERIFY2(found, qPrintable(error));
        // The sentence has nine words; five found regions are enough, so the test does not depend
        // on a perfect result.
        QVERIFY(found->regions.size() >= 5);

        const QString module = installed(QStringLiteral(GLYPHMARK_MODULE_PATH));
        const QString aside = module + ".aside";
        // The module is moved aside, not deleted, because the prefix is shared.
        QVERIFY(QFile::rename(module, aside));
        const int status = run(program, {"--propose", "--kind", "printed", "--force", image}, &output);
        // The module goes back before the status is checked: a failed QCOMPARE leaves the slot at
        // once, and later runs would lack the module.
        QVERIFY(QFile::rename(aside, module));
        QCOMPARE(status, 1);
        QVERIFY2(output.contains("the printed-word finder is not installed"), qPrintable(output));
        QVERIFY2(output.contains(QFileInfo(module).fileName()), qPrintable(output));
    }

    void desktopEntryMatchesTheWindow()
    {
        // The window's class on X11 (from the application name at its
        // creation) and the desktop file name on Wayland find the entry.
        QCOMPARE(entry("StartupWMClass"), QString("Glyphmark"));
        QCOMPARE(entry("Icon"), id);
        QCOMPARE(entry("TryExec"), QString("glyphmark"));
        // The "--" ends the options, so a file whose name starts with a dash is still opened as a
        // file.
        QVERIFY(entry("Exec").startsWith("glyphmark -- %f"));
        // The name is cleared first, so the comparison below proves that creating the window sets
        // it.
        QGuiApplication::setDesktopFileName(QString());
        NxDirViewer window;
        QCOMPARE(QGuiApplication::desktopFileName(), id);
        // The settings keep their place.
        QCOMPARE(QCoreApplication::applicationName(), QString("Dir"));
    }

    void desktopEntryOffersEveryImageTypeTheProgramOpens()
    {
        // The list in a desktop entry ends with a semicolon, which would otherwise give an empty
        // last part.
        const QStringList offered = entry("MimeType").split(';', Qt::SkipEmptyParts);
        // Only the filter's first entry, up to ";;", is used; the pattern below takes "png" from
        // "*.png".
        const QString filter = NxImageLoader::openFilter.section(";;", 0, 0);
        const QRegularExpression pattern(R"(\*\.(\w+))");
        QMimeDatabase mimes;
        int checked = 0;
        // `checked` counts in the loop header, so extensions that are skipped because the database
        // lacks their type count as well.
        for (auto match = pattern.globalMatch(filter); match.hasNext(); ++checked) {
            const QString extension = match.next().captured(1);
            // MatchExtension looks at the name alone, so no such file has to exist.
            const QMimeType type = mimes.mimeTypeForFile("page." + extension, QMimeDatabase::MatchExtension);
            if (type.isDefault())
                continue; // a MIME database without the type
            QVERIFY2(offered.contains(type.name()), qPrintable(extension + " as " + type.name()));
        }
        // This guards against a filter whose form no longer fits the pattern: the loop would then
        // check nothing and pass.
        QVERIFY(checked >= 10);
    }

    void desktopEntryValidates()
    {
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
        QString output;
        QCOMPARE(run(validator, {desktopFile()}, &output), 0);
        // Hints are fine, errors and warnings are not.
        QVERIFY2(!output.contains("error:") && !output.contains("warning:"), qPrintable(output));
    }

    void metainfoValidates()
    {
        const QString validator = QStandardPaths::findExecutable("appstreamcli");
        if (validator.isEmpty())
            QSKIP("appstreamcli is not installed (Debian package appstream)");
        QString output;
        // With --no-net the result does not depend on whether the addresses in the file can be
        // reached.
        QVERIFY2(run(validator, {"validate", "--no-net", metainfoFile()}, &output) == 0, qPrintable(output));
        QFile file(metainfoFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        QVERIFY(xml.contains("<id>" + id.toUtf8() + "</id>"));
        QVERIFY(xml.contains("<launchable type=\"desktop-id\">" + id.toUtf8() + ".desktop</launchable>"));
    }

    void manPageHasEveryOption()
    {
        QFile page(installed("share/man/man1/glyphmark.1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString roff = QString::fromUtf8(page.readAll());
        QVERIFY(roff.startsWith(".TH GLYPHMARK 1"));
        for (const NxOptionTable::Option &option : NxOptionTable::options())
            for (const QString &name : NxOptionTable::longNames(option)) {
                // In roff source a literal hyphen is written "\-", so "--shard" is searched as
                // "\-\-shard".
                QString written = name;
                written.replace('-', "\\-");
                QVERIFY2(roff.contains(written), qPrintable(name));
            }
        // man(1) reads it without complaint, where man is installed.
        const QString man = QStandardPaths::findExecutable("man");
        // A return, not QSKIP: the option checks above have already run and count as passed.
        if (man.isEmpty())
            return;
        QProcess reader;
        // With separate channels, complaints of man stay out of the page text and can be shown
        // when it fails.
        reader.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A fixed width makes the formatted page independent of the terminal the test runs in.
        env.insert("MANWIDTH", "100");
        reader.setProcessEnvironment(env);
        reader.start(man, {"-l", page.fileName()});
        QVERIFY(reader.waitForFinished(30000));
        const QString shown = QString::fromUtf8(reader.readAllStandardOutput());
        QVERIFY2(reader.exitCode() == 0, qPrintable(reader.readAllStandardError()));
        // A heading in the output shows that the page was really formatted, which the exit code
        // alone would not.
        QVERIFY(shown.contains("BATCH COMMANDS"));
    }
};

GLYPHMARK_TEST_MAIN(TestInstall)
#include "tst_install.moc"
