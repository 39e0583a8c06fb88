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

    NxGlobalAttrWidget* globalAttrWidget; // page panel, owned through the layout
    NxLocalAttrWidget* localAttrWidget;   // region panel, owned through the layout
};

} // namespace mrk
