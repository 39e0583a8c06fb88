#pragma once

#include <QTimer>
#include <QWidget>

class QEvent;
class QPaintEvent;

namespace mrk {

// A turning mark over the middle of its parent while a load takes long: it
// appears only once the work has lasted half a second, so quick loads never
// flash it, and it turns as long as the work goes on. Opaque, so that its
// frames never make the parent repaint what lies beneath it.
class NxBusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit NxBusyIndicator(QWidget *parent);

    // Milliseconds of work before the mark appears.
    static constexpr int showDelay = 500;

public slots:
    // true: work began (the mark follows after showDelay); false: it ended.
    void setBusy(bool busy);

protected:
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void place();

    QTimer delay;
    QTimer turn;
    int angle = 0;   // degrees, clockwise
};

} // namespace mrk
