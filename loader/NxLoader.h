#pragma once

#include "gttool/NxGT.h"
#include "loader/NxImageLoader.h"
#include "loader/NxSaveTracker.h"

#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>

namespace mrk {

// The loader of the annotation view: with every image it reads the image's
// ground-truth file (<base name>_attributes.xml beside it), binds the page to
// its reference text and hands image and page over in one signal. It also
// stores the page the view hands back.
//
// Pages are read in worker threads like their images, each file parsed once
// for its regions and its text lines; the page is bound to its reference
// text only when it is shown. Saves run in a writer thread of their own, one
// after the other, so that leaving a page never delays the next one; a page
// whose save is still pending is read only once the save is written.
class NxLoader : public NxImageLoader {
    Q_OBJECT

public:
    explicit NxLoader(QFileInfo file = QFileInfo());
    // Waits until every queued save has been written.
    ~NxLoader() override;

    // The ground-truth file of an image: its base name (up to the first dot)
    // followed by "_attributes.xml", in the image's folder.
    static QFileInfo xmlFileOf(const QFileInfo& imageFile);

    // Reads the ground truth of imageFile into a new page bound to its
    // reference text, in the caller's thread; *gt stays null when there is no
    // ground-truth file. Failures of the reader go to newErrorDialog.
    void loadXml(QFileInfo imageFile, NxGT** gt);

    // Stores gt as the ground truth of the current file. Called from the
    // interface thread: the page is copied at once and written in the writer
    // thread, so the caller may delete gt as soon as this returns.
    void saveXml(NxGT* gt);

signals:
    // A new image and the page read for it, or null when it has none. The
    // receiver owns the page and deletes it when it is replaced.
    void updateImageXmlSignal(QImage img, mrk::NxGT* gt);
    // A save ended. xmlPath: the ground-truth file aimed at; written: whether
    // it now holds the page (otherwise a recovery copy may, see newErrorDialog).
    void xmlSavedSignal(QString xmlPath, bool written);

public slots:
    bool loadIntern(QFileInfo file) override;

protected:
    bool readsExtra() const override { return true; }
    std::function<std::shared_ptr<NxPageExtra>()> extraReader(const QFileInfo& image) const override;
    bool extraUsable(const QFileInfo& image, const NxPageExtra& extra) const override;
    bool extraBlocked(const QFileInfo& image) const override;
    void presentPage(const QFileInfo& file, const QImage& image, const QString& decodeError,
                     std::shared_ptr<NxPageExtra> extra, bool moveFolder) override;

private:
    // A page read from its ground-truth file, not yet bound to its reference text.
    struct PageRead : NxPageExtra {
        std::unique_ptr<NxGT> gt;      // null without a file or when reading failed
        QStringList errors;            // for newErrorDialog, when the page is shown
        NxFileStamp xmlStamp;          // of the file before it was read
        quint64 generation = 0;        // of its saves before it was read
    };
    // Any thread; touches nothing but the file and the tracker.
    static std::shared_ptr<PageRead> readPage(const QFileInfo& imageFile, const NxSaveTracker* saves);
    // Rebuilds the reference texts and applies the page's word splits (loader thread).
    static void bindPage(const QFileInfo& imageFile, const NxGT* gt);

    void saveXmlIntern(const QFileInfo& target, std::shared_ptr<const NxGT> page);

    NxSaveTracker saves;
    // One thread: saves are written in the order they were asked for.
    QThreadPool writer;
};

} // namespace mrk

Q_DECLARE_METATYPE(mrk::NxGT*)
