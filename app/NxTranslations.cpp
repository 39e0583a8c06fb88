/*
 * Loads translations into the running application and keeps them so that they can be taken out
 * again. install() clears earlier ones first, then adds the program's own and, only if that
 * worked, Qt's; add() puts each one into the list behind installed().
 */
#include "app/NxTranslations.h"

#include "app/NxAppLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace mrk {

namespace {

std::vector<std::unique_ptr<QTranslator>>& installed()
{
    // Qt does not take ownership of an installed translator, so this list keeps it alive while it
    // is in use.
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

bool add(const QLocale& locale, const QString& name, const QStringList& folders)
{
    // Stops at the first folder that yields a translation, so the order of folders is their
    // priority.
    for (const QString& folder : folders) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(locale, name, "_", folder) && QCoreApplication::installTranslator(translator.get())) {
            qCDebug(lcApp) << "translation" << translator->filePath();
            installed().push_back(std::move(translator));
            return true;
        }
    }
    return false;
}

} // namespace

QString NxTranslations::installedFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/glyphmark/translations");
}

bool NxTranslations::install(const QLocale& locale)
{
    remove();
    // Qt's dialog buttons only where the program speaks the language as well:
    // German buttons in an English window would be odder than English ones.
    const bool own = add(locale, "glyphmark", {installedFolder(), ":/i18n"});
    if (own)
        add(locale, "qtbase", {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    return own;
}

void NxTranslations::remove()
{
    // Taken out of the application before clear() destroys them.
    for (const auto& translator : installed())
        QCoreApplication::removeTranslator(translator.get());
    installed().clear();
}

} // namespace mrk
