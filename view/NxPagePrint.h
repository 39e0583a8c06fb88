#pragma once

#include <QCoreApplication>
#include <QImage>

class QPainter;
class QWidget;

namespace mrk {

// Printing the page image: the print dialog, and the page at the largest
// size that fits the printer's page.
class NxPagePrint
{
    Q_DECLARE_TR_FUNCTIONS(NxPagePrint)

public:
    // Asks for a printer (the dialog over parent) and prints img on it.
    static void print(const QImage &img, QWidget *parent);
    // Paints img at the largest size that fits the painter's viewport,
    // anchored at its top-left corner.
    static void paint(QPainter *painter, const QImage &img);
};

} // namespace mrk
