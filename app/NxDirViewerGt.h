#pragma once

#include "app/NxDirViewer.h"
#include "view/NxViewPortGt.h"

class QActionGroup;
class QUndoGroup;

namespace mrk {

class NxPageDocument;
class NxPaneFollow;
class NxReferenceTextPane;
class NxRegionList;
struct NxSaveReport;

// The main window of the annotation tool: the base window around the
// ground-truth view, with the drawing tools, printing and the rotation lock.
class NxDirViewerGt : public NxDirViewer
{
    Q_OBJECT

public:
    // firstImage, when given, is opened while the window is being built.
    explicit NxDirViewerGt(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                           const QString &firstImage = QString());
    ~NxDirViewerGt() override;

    QWidget *viewport() override;
    NxViewPortGt *gtView() const { return view; }
    void init() override;

    // "&Undo", "&Redo" and "Save &Ground Truth", for tests and the tool bar.
    QAction *undoAction() const { return undo; }
    QAction *redoAction() const { return redo; }
    QAction *saveGroundTruthAction() const { return saveGt; }
    // "Check &Words".
    QAction *checkWordsAction() const { return checkWords; }
    QAction *findWordsAction() const { return findWords; }
    NxReferenceTextPane *referenceTextPane() const { return textPane; }
    // The list of the page's regions beside the view.
    NxRegionList *regionList() const { return regions; }
    // Hands the page on screen to the region list and the text pane after its first paint.
    NxPaneFollow *paneFollow() const { return follower; }

public slots:
    // Rotation is allowed only while the page has no regions.
    void enableRotation(bool enable);

protected:
    void createIcons() override;
    void createToolbar() override;
    void createActions() override;
    void createMenu() override;
    void connectView() override;
    // Closing waits for the pages' saves; when one fails, the window stays
    // and asks what to do with the changes.
    void closeEvent(QCloseEvent *event) override;
    // Keeps the keys on the page: the lists beside it hold the focus only
    // after a click on them, and Escape hands it back; a dialog of the window
    // that closes gives the keys back to the window. Installed on the
    // application.
    bool eventFilter(QObject *object, QEvent *event) override;

    // Indices of the actions this window adds to the base groups.
    enum { tools_rectangle = tools_pan + 1, tools_polygon, tools_check_words };
    enum { file_print = file_exit + 1 };

private:
    void createLayout();
    void documentChanged(NxPageDocument *document);
    // The region list and the text pane take up the page on screen.
    void showInPanes(NxPageDocument *document);
    void toolChanged(mrk::NxViewPortGt::Tool tool);
    // The keys go to the page again.
    void focusPage();
    // Whether widget lies in the panels or the region list.
    bool besideThePage(const QWidget *widget) const;
    void pageSaved(const NxSaveReport &report);
    void showReadOnly(bool readOnly);
    // Asks what to do with changes that could not be saved; true when the
    // window may close now.
    bool resolveUnsaved();

    NxViewPortGt *view;
    QUndoGroup *undoGroup = nullptr;
    QAction *undo = nullptr;
    QAction *redo = nullptr;
    QAction *saveGt = nullptr;
    QAction *checkWords = nullptr;
    QAction *findWords = nullptr;
    NxReferenceTextPane *textPane = nullptr;
    // The user showed or hid the text pane: it no longer follows the pages.
    bool textPaneChosen = false;
    // Panning, rectangle and polygon: one of them is checked.
    QActionGroup *toolGroup = nullptr;
    NxRegionList *regions = nullptr;
    NxPaneFollow *follower = nullptr;
    QAction *makeEditable = nullptr;
    QMetaObject::Connection readOnlyConnection;
    // The modified mark follows the document on screen.
    QMetaObject::Connection modifiedConnection;
    // A close is waiting for saves to end.
    bool closing = false;
    // The saves are done (or the changes given up): the next close goes through.
    bool closeApproved = false;
    // A copy of the page is being written for a close.
    QString copyTarget;
};

} // namespace mrk
