#pragma once

// Small helpers shared by the ground-truth tests: raw file access, capture of
// the standard output, and the external well-formedness check.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <functional>
#include <unistd.h>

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

// What fn prints through printf.
inline QByteArray captureStdout(const std::function<void()>& fn)
{
    QTemporaryFile sink;
    if (!sink.open())
        return QByteArray();
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(sink.handle(), STDOUT_FILENO);
    fn();
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return readBytes(sink.fileName());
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
