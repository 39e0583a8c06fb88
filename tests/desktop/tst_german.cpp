/*
 * Checks the German texts in a process whose locale main sets before the application object
 * exists. initTestCase installs the translations, and later slots create windows or a message box
 * and read the texts from them. The installed translation belongs to the whole application, so a
 * widget's language depends on what was installed before it was created. The slot that tries other
 * locales runs last and ends with German in place. The completeness check needs no window: it
 * reads the .ts file itself.
 */
#include "TestSupport.h"
#include "../app/WindowKit.h"

#include "app/NxDirViewerGt.h"
#include "app/NxTranslations.h"
#include "loader/NxImageLoader.h"
#include "view/NxViewPortGt.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using namespace mrk;

namespace {

// The titles keep the ampersand that marks the accelerator, so callers compare with "&Datei", not
// "Datei".
QStringList menuTitles(NxDirViewer &window)
{
    QStringList titles;
    for (QAction *action : window.menuBar()->actions())
        titles << action->text();
    return titles;
}

// A set ignores order and repetition, since a translation may move its placeholders: "%1 of %2"
// and "%2: %1" both give {%1, %2}.
QSet<QString> placeholders(const QString &text)
{
    QSet<QString> found;
    auto match = QRegularExpression("%\\d").globalMatch(text);
    while (match.hasNext())
        found.insert(match.next().captured());
    return found;
}

} // namespace

// The program started on a German desktop: chosen by the locale of the
// environment (LANG=de_DE.UTF-8, set before the application object), the
// window, its notes and Qt's own buttons speak German.
class TestGerman : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // If the German locale did not take effect, QTest stops here and does not run the slots
        // that rely on it.
        QCOMPARE(QLocale::system().language(), QLocale::German);
        QVERIFY(NxTranslations::install());
    }

    void menusAreGerman()
    {
        NxDirViewerGt window;
        const QStringList titles = menuTitles(window);
        QVERIFY2(titles.contains("&Datei"), qPrintable(titles.join(' ')));
        QVERIFY(titles.contains("&Bearbeiten"));
        QVERIFY(titles.contains("&Ansicht"));
        QVERIFY(titles.contains("&Werkzeuge"));
        QVERIFY(!titles.contains("&File"));
    }

    void everyMenuHasDistinctAccelerators()
    {
        // In German: the English names (and their letters) are given as they are.
        NxDirViewerGt window;
        const QList<QMenu *> menus = window.findChildren<QMenu *>();
        // Without this the loop would pass on a window in which no menus were found.
        QVERIFY(menus.size() >= 5);
        for (QMenu *menu : menus) {
            // A new set for each menu: two menus may use the same letter, two entries of one menu
            // may not.
            QSet<QChar> letters;
            for (QAction *action : menu->actions()) {
                const QString text = action->text();
                // `at` is the place of the ampersand, and the letter follows it: "&Datei" gives 0
                // and 'd'. Lower case makes "&D" and "&d" clash.
                const int at = text.indexOf(QRegularExpression("&[^&]"));
                if (action->isSeparator() || at < 0)
                    continue;
                const QChar letter = text[at + 1].toLower();
                QVERIFY2(!letters.contains(letter), qPrintable(menu->title() + ": " + text));
                letters.insert(letter);
            }
        }
    }

    void notesOfTheLoaderAreGerman()
    {
        NxDirViewerGt window;
        // The log has to exist before loadFile, or a note sent during the call would be missed.
        // The directory is empty, so the load must fail.
        NoteLog notes(window.gtView()->getLoader());
        QTemporaryDir dir;
        window.gtView()->loadFile(QFileInfo(dir.filePath("weg-1.png")), true);
        // This keeps the event loop running until a note has come, which also makes first() valid
        // on the next line.
        QTRY_VERIFY(!notes.all().isEmpty());
        QCOMPARE(notes.all().first(), QString("Leider konnte ich weg-1.png nicht laden"));
    }

    void qtsOwnButtonsAreGerman()
    {
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
            QSKIP("Qt's German translation is not installed (Debian package qt6-translations-l10n)");
        QMessageBox box(QMessageBox::Question, "Glyphmark", "?", QMessageBox::Save | QMessageBox::Cancel);
        // The ampersand is removed because its place in the word does not matter here.
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QString("Abbrechen"));
    }

    void translationIsComplete()
    {
        // What lupdate took from the code is translated, with the same placeholders.
        QFile ts(GLYPHMARK_SOURCE_DIR "/translations/glyphmark_de.ts");
        QVERIFY(ts.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&ts);
        QString source;
        int messages = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("source")) {
                // A message's source comes before its translation, so it is kept for the next
                // round of the loop. A child element inside either text is an error for
                // readElementText and fails the slot.
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                const bool unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
                const QString translation = xml.readElementText();
                QVERIFY2(!unfinished && !translation.isEmpty(), qPrintable("not translated: " + source));
                QVERIFY2(placeholders(source) == placeholders(translation), qPrintable(source));
                ++messages;
            }
        }
        // atEnd() is also true after a parse error, so without this check a broken file would pass
        // on its intact beginning.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(messages > 200);
    }

    void otherLocalesStayEnglish()
    {
        QVERIFY(!NxTranslations::install(QLocale(QLocale::English, QLocale::UnitedStates)));
        QVERIFY(!NxTranslations::install(QLocale(QLocale::French, QLocale::France)));
        {
            // A refused locale also takes the German texts away: a window created now has English
            // menus.
            NxDirViewerGt window;
            QVERIFY(menuTitles(window).contains("&File"));
        }
        // The language decides, not the country: Austria gets the same German menus.
        QVERIFY(NxTranslations::install(QLocale(QLocale::German, QLocale::Austria)));
        NxDirViewerGt window;
        QVERIFY(menuTitles(window).contains("&Datei"));
    }
};

// LC_ALL and LC_MESSAGES outrank LANG, and LANGUAGE can override the choice of messages, so all
// three must go before LANG can decide. This has to happen before QApplication is constructed,
// hence a main of its own.
int main(int argc, char **argv)
{
    // A German desktop, whatever the machine's own locale is.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    qputenv("LANG", "de_DE.UTF-8");
    glyphmark_test::isolateSettings();
    QApplication app(argc, argv);
    glyphmark_test::setIdentity();
    TestGerman test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_german.moc"
