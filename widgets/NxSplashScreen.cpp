/*
 * Builds a frameless, translucent top-level dialog from two labels, a picture and the text laid
 * over it at a fixed position, and closes it on Escape or a mouse press.
 */
#include "NxSplashScreen.h"

#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QShortcut>

namespace mrk {

// QDialog gets a null parent, so the widget passed in does not delete the dialog; its creator has
// to.
NxSplashScreen::NxSplashScreen(QWidget * /*parent*/, Qt::WindowFlags flags)
    : QDialog(nullptr, flags)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    const QPixmap picture(":/DirViewer/img/splash-screen.png");
    imgLabel = new QLabel(this);
    imgLabel->setPixmap(picture);
    imgLabel->move(0, 0);
    imgLabel->adjustSize();

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QDialog::close);

    text = QStringLiteral("Glyphmark 0.1\n") + tr("Word and region ground truth\nfor scanned document pages\n")
           + QStringLiteral("\n") + tr("Built with Qt, TinyXML and OpenCV\n") + QStringLiteral("\n")
           + tr("Press [ESC] to exit\n");

    // Made after the picture label, so it stacks above it.
    textLabel = new QLabel(text, this);
    // The picture behind the text is light whatever the desktop's colours are.
    textLabel->setStyleSheet("QLabel { color: #2e3440; background: transparent; }");
    textLabel->move(110, 180);
    textLabel->adjustSize();

    // Without the picture the text sets the size: a 300 by 200 label at (110, 180) ends at (409,
    // 379), giving 429 by 399.
    if (!picture.isNull())
        resize(picture.size());
    else
        resize(textLabel->geometry().bottomRight().x() + 20, textLabel->geometry().bottom() + 20);
}

void NxSplashScreen::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}

} // namespace mrk
