#include "widgets/NxAccelerators.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QSet>

#include <vector>

namespace mrk {

namespace {

// The position of the letter after a single "&", or -1 ("&&" is a plain "&").
int acceleratorAt(const QString &text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

QString withOne(const QString &text, QSet<QChar> &taken)
{
    if (text.isEmpty() || acceleratorAt(text) >= 0)
        return text;
    int chosen = -1;
    // Word starts first: "Save a copy" underlines S, then c.
    for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            const bool wordStart = i == 0 || !text[i - 1].isLetterOrNumber();
            if (!c.isLetterOrNumber() || (pass == 0 && !wordStart) || taken.contains(c.toLower()))
                continue;
            chosen = i;
            break;
        }
    }
    if (chosen < 0)
        return text;
    taken.insert(text[chosen].toLower());
    QString result = text;
    result.insert(chosen, '&');
    return result;
}

} // namespace

void NxAccelerators::install()
{
    static NxAccelerators *watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new NxAccelerators(qApp);
    qApp->installEventFilter(watcher);
}

QStringList NxAccelerators::withAccelerators(const QStringList &texts)
{
    QSet<QChar> taken;
    for (const QString &text : texts) {
        const int at = acceleratorAt(text);
        if (at >= 0)
            taken.insert(text[at].toLower());
    }
    QStringList result;
    for (const QString &text : texts)
        result << withOne(text, taken);
    return result;
}

void NxAccelerators::assign(QWidget *dialog)
{
    std::vector<QAbstractButton *> buttons;
    QStringList texts;
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        // Tool buttons of file dialogs and the like show icons, not words.
        if (button->text().isEmpty())
            continue;
        buttons.push_back(button);
        texts << button->text();
    }
    const QStringList given = withAccelerators(texts);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (given[int(i)] != texts[int(i)])
            buttons[i]->setText(given[int(i)]);
}

bool NxAccelerators::eventFilter(QObject *watched, QEvent *event)
{
    // Only the show of a dialog: everything else passes at the cost of one comparison.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        if (auto *dialog = qobject_cast<QDialog *>(watched))
            assign(dialog);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mrk
