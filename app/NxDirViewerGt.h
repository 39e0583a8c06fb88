#pragma once

#include "app/NxDirViewer.h"

namespace mrk {

class NxViewPortGt;

// The main window of the annotation tool: the base window around the
// ground-truth view, with the drawing tools, printing and the rotation lock.
class NxDirViewerGt : public NxDirViewer
{
    Q_OBJECT

public:
    explicit NxDirViewerGt(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~NxDirViewerGt() override;

    QWidget *viewport() override;
    NxViewPortGt *gtView() const { return view; }
    void init() override;

public slots:
    // Rotation is allowed only while the page has no regions.
    void enableRotation(bool enable);

protected:
    void createIcons() override;
    void createToolbar() override;
    void createActions() override;
    void createMenu() override;
    void connectView() override;

    // Indices of the actions this window adds to the base groups.
    enum { tools_rectangle = tools_pan + 1, tools_polygon };
    enum { file_print = file_exit + 1 };

private:
    void createLayout();

    NxViewPortGt *view;
};

} // namespace mrk
