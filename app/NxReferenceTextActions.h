#pragma once

#include <QObject>
#include <QString>

class QAction;
class QWidget;

namespace mrk {

class NxViewPortGt;

// File > "Reference Texts...": chooses the folder whose numbered files
// (3.txt for scan-3.png) are the reference texts of the images in the folder
// of the page on screen, kept in the settings for that folder.
class NxReferenceTextActions : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the dialogs and of this object.
    NxReferenceTextActions(NxViewPortGt *view, QWidget *window);

    QAction *chooseAction() const { return choose; }
    // Keeps textsFolder for the folder of the page on screen (empty: forgets
    // the choice) and reads the page's text again.
    void setTextsFolder(const QString &textsFolder);

private:
    void chooseWithDialog();
    QString imageFolder() const;

    NxViewPortGt *view;
    QWidget *window;
    QAction *choose;
};

} // namespace mrk
