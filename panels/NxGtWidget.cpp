#include "panels/NxGtWidget.h"

#include <QFont>
#include <QVBoxLayout>

namespace mrk {

NxGtWidget::NxGtWidget(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f)
{
    setObjectName("NxGtWidget");
    // Wide enough for the longest caption, "Registration number".
    setMaximumWidth(180);
    build();
}

NxGtWidget::NxGtWidget(Parts, QWidget* parent)
    : QWidget(parent)
{
    setObjectName("NxGtWidget");
    setMaximumWidth(180);
}

void NxGtWidget::build()
{
    if (globalAttrWidget)
        return;
    globalAttrWidget = new NxGlobalAttrWidget;
    localAttrWidget = new NxLocalAttrWidget;

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(globalAttrWidget, 50);
    layout->addWidget(localAttrWidget, 0);

    // The column is narrow by design; a slightly smaller type keeps the longest
    // names ("Registration Number", the form types) readable within it.
    QFont small = font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(qMax(7.0, small.pointSizeF() * 0.85));
    else if (small.pixelSize() > 0)
        small.setPixelSize(qMax(9, qRound(small.pixelSize() * 0.85)));
    setFont(small);
    // Widgets with a style sheet of their own do not take the font over from
    // their parent, so every part gets it directly.
    for (QWidget* part : findChildren<QWidget*>())
        part->setFont(small);
}

} // namespace mrk
