/*
 * Lets the user pick the file group that a workspace's pages are read from and saved into. The
 * workspace is found from the image on screen each time, through metsPath(), and loaded from its
 * mets.xml. The dialog only gathers a group name; setGroup() does the work for it and for other
 * callers, storing the choice and then opening the page again, in that order.
 */
#include "app/NxWorkspaceGroupActions.h"

#include "loader/NxLoader.h"
#include "pagexml/NxMetsWorkspace.h"
#include "view/NxViewPortGt.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace mrk {

NxWorkspaceGroupActions::NxWorkspaceGroupActions(NxViewPortGt *view, QWidget *window)
    : QObject(window),
      view(view),
      window(window)
{
    choose = new QAction(tr("&Workspace File Group..."), this);
    choose->setStatusTip(tr("Choose the PAGE file group of the OCR-D workspace that its pages are read from "
                            "and saved into"));
    connect(choose, &QAction::triggered, this, &NxWorkspaceGroupActions::chooseWithDialog);
}

QString NxWorkspaceGroupActions::metsPath() const
{
    const QFileInfo image = view->getLoader()->getFile();
    // Empty without a page; both callers take an empty path to mean that there is no workspace to
    // work on.
    return image.fileName().isEmpty() ? QString() : NxMetsWorkspace::metsFileNear(image);
}

void NxWorkspaceGroupActions::setGroup(const QString &group)
{
    const QString mets = metsPath();
    if (mets.isEmpty())
        return;
    const std::shared_ptr<const NxMetsWorkspace> workspace = NxMetsWorkspace::load(mets);
    // The default is not written down, so that a newer group becomes the
    // default when a processor adds one.
    const QString kept = group == workspace->defaultGroup() ? QString() : group;
    // The setting would stay as it is, so the page is not saved and opened again for nothing.
    if (kept == NxMetsWorkspace::chosenGroup(mets))
        return;
    // Stored before the page is opened again, because that reading goes by the stored choice.
    NxMetsWorkspace::chooseGroup(mets, kept);
    // Opening the page again first saves its changes into the file they
    // were made on, then reads it from the chosen group.
    view->loadFile(view->getLoader()->getFile(), true);
}

void NxWorkspaceGroupActions::chooseWithDialog()
{
    const QString mets = metsPath();
    if (mets.isEmpty()) {
        QMessageBox::information(window, tr("Workspace File Group"),
                                 tr("The page on screen is not part of an OCR-D workspace: there is no mets.xml "
                                    "beside it or in the folder above."));
        return;
    }
    const std::shared_ptr<const NxMetsWorkspace> workspace = NxMetsWorkspace::load(mets);
    // Two cases share this box: a file that could not be read, shown with its error, and a
    // readable workspace that has no group to offer.
    if (!workspace->ok() || workspace->pageGroups().isEmpty()) {
        QMessageBox box(QMessageBox::Information, tr("Workspace File Group"),
                        workspace->ok() ? tr("The workspace %1 has no PAGE file group.").arg(QDir::toNativeSeparators(mets))
                                        : tr("The workspace file %1 could not be read (%2).")
                                              .arg(QDir::toNativeSeparators(mets), workspace->error()),
                        QMessageBox::Ok, window);
        // The path and the error text are shown as they are, not read as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }

    // Lives on the stack and is the parent of the widgets below, so they are destroyed with it on
    // every way out.
    QDialog dialog(window);
    dialog.setObjectName("workspaceGroupDialog");
    dialog.setWindowTitle(tr("Workspace File Group"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(tr("The pages of %1 are read from and saved into the PAGE files of:")
                                 .arg(QDir::toNativeSeparators(QFileInfo(mets).absolutePath())),
                             &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *list = new QListWidget(&dialog);
    list->setObjectName("workspaceGroups");
    const QString inUse = workspace->groupInUse();
    const QString fallback = workspace->defaultGroup();
    for (const QString &group : workspace->pageGroups()) {
        // Giving the list as parent also appends the item to it.
        auto *item = new QListWidgetItem(group == fallback ? tr("%1 (the default: the newest ground truth or "
                                                                "PAGE group)").arg(group)
                                                           : group,
                                         list);
        // The bare name is kept apart from the label, because the default group's label has words
        // added to it that are no part of the name.
        item->setData(Qt::UserRole, group);
        // Preselects the group in use, so that confirming at once keeps it.
        if (group == inUse)
            list->setCurrentItem(item);
    }
    // Wide enough for the longest entry, group names being long.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 24);
    // Room for one row more than there are groups: 3 groups give a list 4 rows high, plus the
    // frame at top and bottom.
    list->setMinimumHeight(list->sizeHintForRow(0) * (int(workspace->pageGroups().size()) + 1)
                           + 2 * list->frameWidth());
    label->setBuddy(list);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Open"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click on a group picks it and confirms in one go.
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    list->setFocus();
    // Leaves the setting and the page untouched on Cancel, and also when no entry is current,
    // which would make the read below fail.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return;
    // Reads the name stored with the item, not its label, so the default is recognised in
    // setGroup() and stored as an empty choice.
    setGroup(list->currentItem()->data(Qt::UserRole).toString());
}

} // namespace mrk
