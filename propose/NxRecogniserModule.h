#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QLibrary;

namespace mrk {

class NxRecogniserEngine;

// Finds and loads the recogniser's module (Tesseract behind
// NxRecogniserEngine) on its first use, so that a start of the program does
// not wait for Tesseract's libraries. A module once loaded stays: its
// threads keep their recognisers.
class NxRecogniserModule
{
public:
    // Looks in the given folders, in this order.
    explicit NxRecogniserModule(const QStringList& folders);
    ~NxRecogniserModule();

    // The program's own: the build's for a program of the build, else the
    // one installed beside the program.
    static NxRecogniserModule& installed();
    // Where installed() looks.
    static QStringList installedFolders();
    // The module's file name.
    static QString fileName();

    // Loads the module on the first call; null with why set when it cannot.
    // Safe from any thread.
    NxRecogniserEngine* engine(QString* why);

private:
    void load();

    QStringList folders;
    bool tried = false;
    std::unique_ptr<QLibrary> library;
    NxRecogniserEngine* loaded = nullptr;
    QString problem;
};

} // namespace mrk
