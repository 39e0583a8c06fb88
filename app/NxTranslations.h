#pragma once

#include <QLocale>
#include <QString>

namespace mrk {

// Puts the program's texts, and Qt's own (the buttons of its dialogs), into
// the language of the locale. English, the language the texts are written
// in, needs no file; any other language without a translation stays English.
class NxTranslations
{
public:
    // Returns whether a translation of the program was found. Call after the
    // application object exists and before the window is built.
    static bool install(const QLocale& locale = QLocale::system());
    // Removes what install() added (for a window built again in another language).
    static void remove();

    // Where the installed .qm files are looked for before the copies built
    // into the program: <prefix>/share/glyphmark/translations beside <prefix>/bin.
    static QString installedFolder();
};

} // namespace mrk
