#include "propose/NxRecogniserModule.h"

#include "propose/NxProposeLogging.h"
#include "propose/NxRecogniserEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace mrk {

namespace {

QMutex loading;

} // namespace

NxRecogniserModule::NxRecogniserModule(const QStringList& folders)
    : folders(folders)
{
}

NxRecogniserModule::~NxRecogniserModule() = default;

NxRecogniserModule& NxRecogniserModule::installed()
{
    static NxRecogniserModule module(installedFolders());
    return module;
}

QStringList NxRecogniserModule::installedFolders()
{
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                          : QFileInfo("/proc/self/exe").canonicalPath();
    if (program.isEmpty())
        return {};
    // A program of the build (the program, its tests and benchmarks) takes
    // the build's module; an installed one never does, also where the
    // build is still there.
    const QString build = QFileInfo(QStringLiteral(GLYPHMARK_BUILD_DIR)).canonicalFilePath();
    if (!build.isEmpty() && (QFileInfo(program).canonicalFilePath() + "/").startsWith(build + "/"))
        return {QStringLiteral(GLYPHMARK_BUILD_MODULE_DIR)};
    // The install puts the module at the same place relative to the program
    // under any prefix, also in a staging folder that is moved afterwards.
    return {QDir::cleanPath(program + "/" GLYPHMARK_MODULE_FROM_PROGRAM)};
}

QString NxRecogniserModule::fileName()
{
    return QStringLiteral(GLYPHMARK_MODULE_FILE);
}

NxRecogniserEngine* NxRecogniserModule::engine(QString* why)
{
    QMutexLocker lock(&loading);
    if (!tried) {
        tried = true;
        load();
    }
    if (!loaded && why)
        *why = problem;
    return loaded;
}

void NxRecogniserModule::load()
{
    QStringList failures;
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(fileName());
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded (a QLibrary that goes leaves its library loaded):
        // the threads that ran it keep recognisers made by it.
        auto candidate = std::make_unique<QLibrary>(path);
        if (!candidate->load()) {
            failures << candidate->errorString();
            continue;
        }
        const auto entry = reinterpret_cast<NxRecogniserEntry>(candidate->resolve(recogniserEntryName));
        NxRecogniserEngine* made = entry ? entry(recogniserEngineVersion) : nullptr;
        if (!made) {
            failures << path + " is not a recogniser module of this version of the program";
            candidate->unload();
            continue;
        }
        library = std::move(candidate);
        qCDebug(lcPropose) << "recogniser loaded from" << path;
        loaded = made;
        return;
    }
    if (failures.isEmpty()) {
        problem = "the printed-word finder is not installed: " + fileName() + " is in none of "
                  + QDir::toNativeSeparators(folders.join(", "));
    } else {
        problem = "the printed-word finder could not be loaded: " + failures.join("; ");
    }
}

} // namespace mrk
