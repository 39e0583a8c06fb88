#include "TestSupport.h"

#include "app/NxAppLogging.h"
#include "gttool/NxGtToolLogging.h"
#include "loader/NxLoaderLogging.h"
#include "nxcore/NxCoreLogging.h"
#include "view/NxViewLogging.h"
#include "widgets/NxWidgetsLogging.h"

#include <QLoggingCategory>
#include <QObject>
#include <QTest>

namespace {

// Rules from the environment would override the ones the test sets; they are
// read when the application object is made, so they go before main runs.
const bool environmentRulesCleared = qunsetenv("QT_LOGGING_RULES") && qunsetenv("QT_LOGGING_CONF");

} // namespace

Q_DECLARE_METATYPE(const QLoggingCategory *)

// The trace categories of the folders: quiet unless switched on by rule,
// while warnings always get through.
class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void categories_data()
    {
        QTest::addColumn<const QLoggingCategory *>("category");
        QTest::addColumn<QString>("name");

        QTest::newRow("nxcore") << &lcCore() << "glyphmark.nxcore";
        QTest::newRow("gttool") << &lcGtTool() << "glyphmark.gttool";
        QTest::newRow("loader") << &lcLoader() << "glyphmark.loader";
        QTest::newRow("view") << &lcView() << "glyphmark.view";
        QTest::newRow("widgets") << &lcWidgets() << "glyphmark.widgets";
        QTest::newRow("app") << &lcApp() << "glyphmark.app";
    }

    void categories()
    {
        Q_UNUSED(environmentRulesCleared);
        QFETCH(const QLoggingCategory *, category);
        QFETCH(QString, name);

        QCOMPARE(QString::fromLatin1(category->categoryName()), name);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!category->isDebugEnabled());
        QVERIFY(!category->isInfoEnabled());
        QVERIFY(category->isWarningEnabled());

        // What QT_LOGGING_RULES="glyphmark.*=true" does.
        QLoggingCategory::setFilterRules("glyphmark.*=true");
        QVERIFY(category->isDebugEnabled());
        QLoggingCategory::setFilterRules("glyphmark.*=true\n" + name + ".debug=false");
        QVERIFY(!category->isDebugEnabled());
        QLoggingCategory::setFilterRules(QString());
    }
};

GLYPHMARK_TEST_MAIN(TestLogging)
#include "tst_logging.moc"
