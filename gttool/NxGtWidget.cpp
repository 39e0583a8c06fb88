/*
 * Stacks two attribute panels in a column at most 150 pixels wide; the upper one, with stretch 50,
 * takes the spare height.
 */
#include "gttool/NxGtWidget.h"

#include <QVBoxLayout>

namespace mrk {

NxGtWidget::NxGtWidget(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f)
    , globalAttrWidget(new NxGlobalAttrWidget)
    , localAttrWidget(new NxLocalAttrWidget)
{
    setObjectName("NxGtWidget");
    setMaximumWidth(150);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(globalAttrWidget, 50);
    layout->addWidget(localAttrWidget, 0);
}

} // namespace mrk
