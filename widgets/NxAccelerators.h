#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace mrk {

// Gives every button of a dialog a keyboard accelerator (an underlined
// letter reached with Alt) when it is shown: the program's own dialogs,
// Qt's message boxes with their standard buttons and the dialogs of Qt,
// in any language. A button that has one keeps it; the others get the
// first letter of a word not yet taken, else any letter not yet taken.
class NxAccelerators : public QObject
{
    Q_OBJECT

public:
    // Watches the application's dialogs from now on; a second call does nothing.
    static void install();

    // Gives accelerators to the buttons of `dialog` that have none.
    static void assign(QWidget *dialog);
    // `texts` with a "&" added to each that has none; a letter taken once
    // is not given again (case does not matter).
    static QStringList withAccelerators(const QStringList &texts);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace mrk
