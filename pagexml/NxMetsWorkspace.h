#pragma once

#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>

#include <libxml/tree.h>

#include <memory>
#include <vector>

namespace mrk {

// An OCR-D workspace: a folder with a METS file (mets.xml) that lists the
// workspace's files in groups (images in OCR-D-IMG, PAGE files in
// OCR-D-GT-SEG-LINE, OCR-D-OCR-... and so on) and ties the files of one
// page together in its physical structure map.
//
// Every href is outside input: one that is absolute, a URL (a "file:" URL
// is taken only in its relative form, "file:OCR-D-IMG/0001.tif"), or that
// leads out of the workspace folder after "..", and links are resolved, is
// refused with a reason and never opened.
//
// The PAGE group a page is read from is the one chosen for the workspace
// (kept in the settings), else the default group: the ground-truth group
// listed last in the file section (a USE with "GT" among its dash-separated
// parts, such as OCR-D-GT-SEG-LINE), else the PAGE group listed last. OCR-D
// processors append their output groups to the file section, so the one
// listed last is the newest. A page that has no file in the default group
// is read from the next group in that order that has one; a page without
// a file in a chosen group has none.
class NxMetsWorkspace
{
public:
    struct File {
        QString id;
        QString group;     // the USE of its fileGrp
        QString mimeType;
        QString href;      // as written
        QString path;      // absolute and canonical where it exists; empty when refused
        QString refusal;   // why the href is not followed; empty when it is
    };

    // What a workspace gives for one image.
    struct Lookup {
        bool listed = false; // the image is one of the workspace's files
        QString pagePath;    // its PAGE file in the group used; empty when none
        QString group;       // the group pagePath belongs to, or the group chosen
        QString note;        // for the user: a refused href, or no file in the chosen group
    };

    // The METS file of a workspace the file or folder belongs to: a
    // mets.xml in the folder itself (for a folder), beside the file, or in
    // the folder above (images in OCR-D-IMG/ beside mets.xml). Empty when
    // there is none.
    static QString metsFileNear(const QFileInfo& fileOrFolder);
    // Whether file is a METS file by its name (mets.xml).
    static bool isMetsName(const QFileInfo& file);

    // What opening a file or folder shows: for a METS file, or a folder that
    // holds one, the workspace's first page image that can be opened; any
    // other file or folder as it is. A METS file without such an image stays
    // itself, for the loader to say why.
    static QFileInfo pageToOpen(const QFileInfo& opened);

    // Reads the METS file at path, or takes the workspace read before while
    // the file is unchanged; any thread. Never null: error() says why a
    // workspace is unusable.
    static std::shared_ptr<const NxMetsWorkspace> load(const QString& metsPath);

    QString metsPath() const { return mets; }
    QString folder() const { return root; }
    QString error() const { return problem; }
    bool ok() const { return problem.isEmpty(); }

    const std::vector<File>& files() const { return all; }
    // The groups holding PAGE files, in the order the file section lists them.
    QStringList pageGroups() const { return pageGroupList; }
    // See the class comment; empty without PAGE groups.
    QString defaultGroup() const;
    // The group chosen in the settings for this workspace, when it is still
    // one of its PAGE groups; else the default group.
    QString groupInUse() const;
    // Keeps group as the choice for the workspace of metsPath (empty
    // forgets it).
    static void chooseGroup(const QString& metsPath, const QString& group);
    static QString chosenGroup(const QString& metsPath);

    // The image of every page, in page order, that exists and whose href is
    // followed.
    QStringList pageImages() const;
    // The names of the page images in folder, in page order.
    QStringList pageImagesIn(const QString& folder) const;

    // The PAGE file of the page image at imagePath in groupInUse().
    Lookup pageFileFor(const QString& imagePath) const;
    // The same in group; an empty group takes the default order.
    Lookup pageFileFor(const QString& imagePath, const QString& group) const;

    // The refusals of the whole file, one line each, for messages.
    QStringList refusals() const;

private:
    struct Page {
        QString id;
        std::vector<int> files; // indexes into all, in the order of the page's fptrs
    };

    NxMetsWorkspace() = default;
    void read(const QString& path);
    void readFileSection(const xmlNode* top);
    void readStructMap(const xmlNode* top);
    QString resolve(const QString& href, QString* refusal) const;
    bool isImage(const File& file) const;
    bool isPage(const File& file) const;
    // The PAGE files of the page of the image file at index, by group.
    QHash<QString, int> pageFilesOf(int imageIndex) const;
    // The groups in the default order: ground-truth groups last listed
    // first, then the other PAGE groups last listed first.
    QStringList defaultOrder() const;

    QString mets;
    QString root;           // the workspace folder, canonical
    QString problem;
    std::vector<File> all;
    std::vector<Page> pages;
    QStringList pageGroupList;
    QStringList imageGroupList;
    QHash<QString, int> byPath;   // path -> index in all
    QHash<QString, int> byId;     // ID -> index in all
    QHash<int, int> pageOfFile;   // index in all -> index in pages
};

} // namespace mrk
