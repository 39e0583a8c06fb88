#pragma once

// The attribute column beside the image: the page panel above the region panel.

#include "panels/NxGlobalAttrWidget.h"
#include "panels/NxListView.h"
#include "panels/NxLocalAttrWidget.h"

#include <QWidget>

namespace mrk {

class NxGtWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NxGtWidget(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    // An empty column whose panels are made by build(): the first of them
    // loads the program's fonts, which a window at its start does after it
    // has asked for its first page.
    enum class Parts { Later };
    explicit NxGtWidget(Parts, QWidget* parent = nullptr);
    // Makes the panels of a column made empty; does nothing once they exist.
    void build();

    NxGlobalAttrWidget* globalAttrWidget = nullptr; // page panel, owned through the layout
    NxLocalAttrWidget* localAttrWidget = nullptr;   // region panel, owned through the layout
};

} // namespace mrk
