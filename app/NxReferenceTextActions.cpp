/*
 * Ties the folder of the page on screen to a folder of reference texts. The image folder is asked
 * of the view's loader at each use, so a choice goes to the page open at that moment. The dialog
 * shows an existing choice first and lets the user replace or forget it; both ways end in
 * setTextsFolder(), which stores the choice and then has the view reread its text.
 */
#include "app/NxReferenceTextActions.h"

#include "gttool/NxCorpusTexts.h"
#include "loader/NxLoader.h"
#include "view/NxViewPortGt.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace mrk {

NxReferenceTextActions::NxReferenceTextActions(NxViewPortGt *view, QWidget *window)
    : QObject(window),
      view(view),
      window(window)
{
    choose = new QAction(tr("Reference &Texts..."), this);
    choose->setStatusTip(tr("Choose the folder of the reference texts of this page's folder"));
    connect(choose, &QAction::triggered, this, &NxReferenceTextActions::chooseWithDialog);
}

QString NxReferenceTextActions::imageFolder() const
{
    // With no page open the file name is empty, and both callers stop on the empty result.
    const QFileInfo image = view->getLoader()->getFile();
    return image.fileName().isEmpty() ? QString() : image.absolutePath();
}

void NxReferenceTextActions::setTextsFolder(const QString &textsFolder)
{
    const QString folder = imageFolder();
    if (folder.isEmpty())
        return;
    NxCorpusTexts::chooseFolder(folder, textsFolder);
    view->rereadReferenceText();
}

void NxReferenceTextActions::chooseWithDialog()
{
    const QString folder = imageFolder();
    if (folder.isEmpty()) {
        QMessageBox::information(window, tr("Reference Texts"), tr("Open a page first: the texts are chosen "
                                                                   "for the folder of its images."));
        return;
    }
    const QString chosen = NxCorpusTexts::chosenFolder(folder);
    if (!chosen.isEmpty()) {
        // One arg() call fills both places, so a "%2" in the first folder's name is not taken for
        // a placeholder.
        QMessageBox box(QMessageBox::Question, tr("Reference Texts"),
                        tr("The pages of %1 take their texts from %2.").arg(QDir::toNativeSeparators(folder),
                                                                            QDir::toNativeSeparators(chosen)),
                        QMessageBox::NoButton, window);
        // Keeps Qt from reading characters in the folder names as rich text.
        box.setTextFormat(Qt::PlainText);
        QPushButton *other = box.addButton(tr("Choose Another Folder..."), QMessageBox::AcceptRole);
        QPushButton *forget = box.addButton(tr("Forget It"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() == forget) {
            setTextsFolder(QString());
            return;
        }
        // Cancel and closing the box end here too, with the choice unchanged.
        if (box.clickedButton() != other)
            return;
    }
    const QString picked = QFileDialog::getExistingDirectory(
        window, tr("Reference texts for the pages of %1").arg(QDir(folder).dirName()),
        chosen.isEmpty() ? folder : chosen);
    // A cancelled dialog gives an empty string, which setTextsFolder() would take as forgetting
    // the choice.
    if (!picked.isEmpty())
        setTextsFolder(picked);
}

} // namespace mrk
