/*
 * Checks that a default QSettings does not keep its file under the user's own ~/.config folder.
 */
#include "TestSupport.h"

#include <QObject>
#include <QSettings>

class TestSmoke : public QObject
{
    Q_OBJECT
private slots:
    void settingsAreIsolated()
    {
        QSettings settings;
        QVERIFY(!settings.fileName().startsWith(QDir::homePath() + "/.config"));
    }
};

GLYPHMARK_TEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
