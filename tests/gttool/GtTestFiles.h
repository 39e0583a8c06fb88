#pragma once

// Small helpers shared by the ground-truth tests: raw file access and the
// external well-formedness check.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace gttest {

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

inline QString xmllintPath()
{
    return QStandardPaths::findExecutable("xmllint");
}

// xmllint's complaint about the file, or an empty text when it accepts it.
inline QString xmllintErrors(const QString& path)
{
    QProcess process;
    process.start(xmllintPath(), {"--noout", path});
    if (!process.waitForFinished(30000))
        return "xmllint did not finish";
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardError()) + " (exit " + QString::number(process.exitCode()) + ")";
}

} // namespace gttest
