#pragma once

#include "gttool/NxFontAttr.h"
#include "gttool/NxGT.h"
#include "gttool/NxLineXml.h"
#include "loader/NxImageLoader.h"
#include "gttool/NxSaveReport.h"
#include "loader/NxSaveTracker.h"

#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <vector>

class NxFontAttr;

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

    // For commands without a window, on any thread: the page's ground truth
    // as a load reads it (its own file, else its PAGE file, else an empty
    // page named after the image). Null with error set when a file is there
    // but cannot be read, so that a batch never writes over it.
    static std::unique_ptr<NxGT> readGroundTruth(const QFileInfo& imageFile, QString* error);
    // Writes the page into the file it was read from, as a save does (its
    // PAGE file when it came from one, its own file otherwise); false with
    // error set when it could not.
    static bool writeGroundTruth(const QFileInfo& imageFile, const NxGT& page, QString* error);

    // Reads the ground truth of imageFile into a new page bound to its
    // reference text, in the caller's thread; *gt stays null when there is no
    // ground-truth file. A file that cannot be read (damaged, cut off, too
    // large, not permitted) and coordinates that were left out are reported
    // through newErrorDialog, saying why and what saving will do.
    void loadXml(QFileInfo imageFile, NxGT** gt);

    // Stores gt as the ground truth of the current file. Called from the
    // interface thread: the page is copied at once and written in the writer
    // thread, so the caller may delete gt as soon as this returns.
    void saveXml(NxGT* gt);
    // Stores page into xmlPath in the writer thread; saveReportSignal tells
    // how it went. Saves end in the order they were asked for.
    void saveXmlTo(const QString& xmlPath, std::shared_ptr<const NxGT> page);

signals:
    // A new image and the page read for it, or null when it has none. The
    // receiver owns the page and deletes it when it is replaced.
    void updateImageXmlSignal(QImage img, mrk::NxGT* gt);
    // A save ended; report.written: whether the file now holds the page
    // (otherwise a recovery copy may, see newErrorDialog). When it did, the
    // file holds report.source, the region tree a load of it returns, and
    // report.sourceWords gives for each region of the saved page, in order,
    // the position of its word among the words of source
    // (collectByType(source->children, 1) order), -1 for none. A page that is
    // saved again must take both over (NxGT::source and
    // NxGtRegion::sourceWord), or the next save finds the file changed.
    void saveReportSignal(mrk::NxSaveReport report);

public slots:
    bool loadIntern(QFileInfo file) override;

protected:
    bool readsExtra() const override { return true; }
    std::function<std::shared_ptr<NxPageExtra>()> extraReader(const QFileInfo& image) const override;
    bool extraUsable(const QFileInfo& image, const NxPageExtra& extra) const override;
    bool extraBlocked(const QFileInfo& image) const override;
    void pageArriving(const NxPageExtra* extra) override;
    // The page goes out with its ground truth, in one signal; the current
    // file follows every page shown.
    void handOver(const QFileInfo& file, const QImage& image, std::shared_ptr<NxPageExtra> extra,
                  bool moveFolder) override;

private:
    // A page read from its ground-truth file, not yet bound to its reference text.
    struct PageRead : NxPageExtra {
        std::unique_ptr<NxGT> gt;      // null without a file or when reading failed
        QStringList errors;            // for newErrorDialog, when the page is shown
        QString note;                  // for updateInfoSignal, once the page is shown
        NxFileStamp xmlStamp;          // of the ground-truth file before it was read
        quint64 generation = 0;        // of its saves before it was read
        // Without a ground-truth file: another tool's PAGE file read instead.
        QString pagePath;              // empty when there was none
        QString unusable;              // why a file a workspace names for the page is not read
        NxFileStamp pageStamp;
        quint64 pageGeneration = 0;
    };
    // Any thread; touches nothing but the files and the tracker.
    static std::shared_ptr<PageRead> readPage(const QFileInfo& imageFile, const NxSaveTracker* saves);
    // An image without a ground-truth file of its own may have another
    // tool's file (NxPageSource::findOther); its page is read from there.
    static void readOtherFile(const QFileInfo& imageFile, const NxSaveTracker* saves, PageRead* read);
    // Why a METS file opened by itself shows no page.
    static QString workspaceWithoutPages(const QString& metsPath);
    // The message for a ground-truth file that gives no regions: reason,
    // then what the page holds and what saving does with the file.
    static QString unreadableMessage(const QFileInfo& xml, const QString& reason);
    // Coordinates the reader refused (into errors, naming region and value)
    // and regions far outside the image (into note).
    static void collectRefusedValues(const QString& name, const NxFontAttr& root, const NxLineXml& lines,
                                     const NxGT& page, PageRead* read);
    // Finds and reads the page's reference text and marks in it the word
    // splits the page writes (loader thread).
    static void bindPage(NxPageText text, NxGT* gt);

    void saveXmlIntern(const QFileInfo& target, std::shared_ptr<const NxGT> page);
    void savePageXmlIntern(const QFileInfo& target, const NxGT& page);

    NxSaveTracker saves;
    // One thread: saves are written in the order they were asked for.
    QThreadPool saveQueue;
};

} // namespace mrk

Q_DECLARE_METATYPE(mrk::NxGT*)
Q_DECLARE_METATYPE(std::shared_ptr<const NxFontAttr>)
