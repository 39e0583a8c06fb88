#pragma once

#include <QImageIOPlugin>

namespace mrk {

// Makes NxJpeg2000Handler known to Qt's image readers. Linked statically into
// the program; the loader imports it.
class NxJpeg2000Plugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "NxJpeg2000Plugin.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};

} // namespace mrk
