#pragma once

#include "widgets/NxLabel.h"

namespace mrk {

// A label placed at one of four spots of its owner:
// 0 centre, 1 bottom left, 2 bottom right, 3 (and anything else) top left.
class NxInfoLabel : public NxLabel
{
    Q_OBJECT

public:
    NxInfoLabel(QWidget *parent, const QString &text, int location);

    void draw(QPainter *painter) override;
    // The owner's pixels text would take when drawn now, at the label's spot
    // and with the owner's size; the whole owner when it would be shrunk.
    QRect areaFor(const QString &text) const;

protected:
    void init() override;

    int location = 0;
};

} // namespace mrk
