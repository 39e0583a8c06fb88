#pragma once

#include <QObject>
#include <QString>

class QAction;
class QWidget;

namespace mrk {

class NxViewPortGt;

// File > "Workspace File Group...": chooses which PAGE file group of the
// OCR-D workspace of the page on screen its pages are read from and saved
// into, kept in the settings for that workspace.
class NxWorkspaceGroupActions : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the dialogs and of this object.
    NxWorkspaceGroupActions(NxViewPortGt *view, QWidget *window);

    QAction *chooseAction() const { return choose; }
    // Keeps group for the workspace of the page on screen (empty or the
    // default group: follow the default) and reads the page again, after
    // saving its changes into the file it came from.
    void setGroup(const QString &group);

private:
    void chooseWithDialog();
    QString metsPath() const;

    NxViewPortGt *view;
    QWidget *window;
    QAction *choose;
};

} // namespace mrk
