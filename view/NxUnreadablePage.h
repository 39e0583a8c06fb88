#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QString>

namespace mrk {

// The page shown in place of an image that cannot be read: the file's name
// and what is wrong with it, on a page of the size of an A4 page at 100 dpi,
// so that the view fits it as it would fit a page.
class NxUnreadablePage
{
    Q_DECLARE_TR_FUNCTIONS(NxUnreadablePage)

public:
    static QImage draw(const QString &path, const QString &problem);
};

} // namespace mrk
