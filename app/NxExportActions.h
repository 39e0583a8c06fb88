#pragma once

#include "pagexml/NxExport.h"

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace mrk {

class NxViewPortGt;

// The File > Export entries of the annotation window: the page on screen as
// "PAGE XML 2019..." or "ALTO 4.4...", to a file the user picks.
class NxExportActions : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the dialogs and of this object.
    NxExportActions(NxViewPortGt* view, QWidget* window);

    // "E&xport" with both entries, for the window's file menu.
    QMenu* menu() const { return exportMenu; }
    QAction* pageAction() const { return pageEntry; }
    QAction* altoAction() const { return altoEntry; }

    // Writes the page on screen to path without asking. Returns an error
    // text, empty on success.
    QString exportTo(NxExport::Format format, const QString& path) const;
    // The file the save dialog offers: beside the image, named after it
    // ("scan_page.xml", "scan_alto.xml"), never the image's own ground truth.
    QString suggestedPath(NxExport::Format format) const;

private:
    void exportWithDialog(NxExport::Format format);

    NxViewPortGt* view;
    QWidget* window;
    QMenu* exportMenu;
    QAction* pageEntry;
    QAction* altoEntry;
};

} // namespace mrk
