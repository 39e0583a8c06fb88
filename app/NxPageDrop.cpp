/*
 * Decides whether dropped data can be shown and puts it into the view. Of several dropped files
 * only the first counts, and when the data holds both a file and a picture, open() takes the file.
 */
#include "NxPageDrop.h"

#include "loader/NxImageLoader.h"
#include "nxcore/NxRawName.h"
#include "pagexml/NxMetsWorkspace.h"
#include "view/NxViewPort.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace mrk {

bool NxPageDrop::accepts(const QMimeData *mime)
{
    if (!mime)
        return false;
    if (mime->hasImage())
        return true;
    if (!mime->hasUrls() || mime->urls().isEmpty())
        return false;
    const QFileInfo file(NxRawName::localFile(mime->urls().first()));
    return NxImageLoader::isValid(file) || NxMetsWorkspace::isMetsName(file);
}

bool NxPageDrop::open(const QMimeData *mime, NxViewPort *view)
{
    if (!mime)
        return false;
    if (mime->hasUrls() && !mime->urls().isEmpty()) {
        view->loadFile(QFileInfo(NxRawName::localFile(mime->urls().first())), false);
        return true;
    }
    if (!mime->hasImage())
        return false;
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    // Saving comes first, while the page on screen is still there; after that the picture replaces
    // it in the loader and the view.
    view->saveXML();
    if (NxImageLoader *loader = view->getLoader()) {
        loader->clearImage();
        loader->setImage(image);
    }
    view->setImage(image);
    return true;
}

} // namespace mrk
