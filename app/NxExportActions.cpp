/*
 * Puts the page on screen behind two menu entries that share one dialog routine, which asks for a
 * path and passes it to exportTo. That method checks the page and the target, then has NxExport
 * write the file. Errors come back as text and become a message box in the dialog routine, so
 * exportTo can be called without a user present.
 */
#include "app/NxExportActions.h"

#include "loader/NxLoader.h"
#include "pagexml/NxPageSource.h"
#include "view/NxViewPortGt.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

namespace mrk {

NxExportActions::NxExportActions(NxViewPortGt* view, QWidget* window)
    : QObject(window)
    , view(view)
    , window(window)
{
    exportMenu = new QMenu(tr("E&xport"), window);
    pageEntry = exportMenu->addAction(tr("PAGE XML 2019..."));
    pageEntry->setStatusTip(tr("Export the page as a PAGE XML 2019 file"));
    altoEntry = exportMenu->addAction(tr("ALTO 4.4..."));
    altoEntry->setStatusTip(tr("Export the page as an ALTO 4.4 file"));
    connect(pageEntry, &QAction::triggered, this, [this] { exportWithDialog(NxExport::Format::Page2019); });
    connect(altoEntry, &QAction::triggered, this, [this] { exportWithDialog(NxExport::Format::Alto44); });
}

QString NxExportActions::suggestedPath(NxExport::Format format) const
{
    const QFileInfo image = view->getLoader()->getFile();
    const QString suffix = format == NxExport::Format::Alto44 ? "_alto.xml" : "_page.xml";
    // Just the last suffix is cut: "scan.v2.png" becomes "scan.v2_page.xml" or "scan.v2_alto.xml".
    return image.absoluteDir().filePath(image.completeBaseName() + suffix);
}

QString NxExportActions::exportTo(NxExport::Format format, const QString& path) const
{
    const NxGT* page = view->groundTruth();
    const QFileInfo image = view->getLoader()->getFile();
    if (!page || image.fileName().isEmpty())
        return tr("There is no page to export.");

    // The export is another tool's format: written over the page's own
    // ground truth it would lose what only the program's files hold.
    const QFileInfo source = NxPageSource::fileOf(image, NxLoader::xmlFileOf(image));
    // Canonical paths see through links and "..", so another spelling of the same file is caught
    // as well. They are empty for a missing file, and two empty paths would compare equal, hence
    // the checks that both exist.
    if (source.exists() && QFileInfo(path).exists() && QFileInfo(path).canonicalFilePath() == source.canonicalFilePath())
        return tr("%1 holds the page's ground truth and is not overwritten by an export.").arg(path);

    return NxExport::write(*page, format, QSize(page->imageWidth, page->imageHeight),
                           NxExport::imageReference(image, path), path);
}

void NxExportActions::exportWithDialog(NxExport::Format format)
{
    const QString title = format == NxExport::Format::Alto44 ? tr("Export as ALTO 4.4") : tr("Export as PAGE XML 2019");
    const QString path = QFileDialog::getSaveFileName(window, title, suggestedPath(format), tr("XML files (*.xml)"));
    // A cancelled dialog gives an empty path, which is not an error.
    if (path.isEmpty())
        return;
    const QString error = exportTo(format, path);
    if (!error.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, tr("Error"), tr("The page could not be exported: %1").arg(error),
                        QMessageBox::Ok, window);
        // The cause names files, which are shown as they are.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

} // namespace mrk
