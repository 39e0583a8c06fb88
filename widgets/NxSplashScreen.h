#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QMouseEvent;

namespace mrk {

// The about dialog: a frameless picture with the credits, closed by Escape or a click.
class NxSplashScreen : public QDialog
{
    Q_OBJECT

public:
    // The dialog is always a window of its own; parent is accepted for symmetry
    // with other dialogs and not used.
    explicit NxSplashScreen(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString text;
    QLabel *textLabel = nullptr;
    QLabel *imgLabel = nullptr;
};

} // namespace mrk
