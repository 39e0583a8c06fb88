#pragma once

#include <QObject>

namespace mrk {

class NxViewPortGt;

// Writes the trace line "first page painted" once the view has painted the
// first page its loader brought, so that the time from start to a page on
// screen can be taken from outside the program (the benchmark does). Goes
// with the view.
class NxFirstPaintTrace : public QObject
{
    Q_OBJECT

public:
    // Does nothing while the program's trace lines are off.
    static void watch(NxViewPortGt *view);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    explicit NxFirstPaintTrace(NxViewPortGt *view);

    NxViewPortGt *view;
    bool arrived = false;
};

} // namespace mrk
