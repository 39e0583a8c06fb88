/*
 * Turns a METS file into an immutable index of files, groups and pages, and answers from it which
 * image and which PAGE file belong together. Reading happens once: the file section fills the file
 * list with its ID and path maps, then the physical structure map ties entries of that list to
 * pages by index. Later queries work on these indexes and look at the disk only to see whether a
 * listed file is there at that moment. Parsed workspaces sit in a small cache shared between
 * threads behind one mutex, while the group chosen for a workspace lives in the settings and is
 * read anew by the queries that need it.
 */
#include "pagexml/NxMetsWorkspace.h"

#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageXmlLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <list>
#include <utility>

namespace mrk {

namespace {

const xmlChar* const kMetsNs = reinterpret_cast<const xmlChar*>("http://www.loc.gov/METS/");
const xmlChar* const kXlinkNs = reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/xlink");
const char kPageMimeType[] = "application/vnd.prima.page+xml";
// The settings entry that holds one map from cleaned METS path to group name. Renaming it would
// lose the choices users have stored.
const char kGroupsKey[] = "NxMetsWorkspace/fileGroups";
const char kMetsName[] = "mets.xml";
// Workspaces kept parsed: stepping through one asks for its METS file on
// every page, and a workspace of a thousand pages takes a while to parse.
constexpr int kCachedWorkspaces = 8;

// A METS element, in the METS namespace or, as some hand-made files have
// it, without one.
bool isMets(const xmlNode* node, const char* name)
{
    return NxLibXml::isElement(node, name, kMetsNs) || NxLibXml::isElement(node, name, nullptr);
}

// Gathers direct children only, and a null parent gives an empty list. The nodes still belong to
// the document, so the pointers must not outlive it.
std::vector<xmlNode*> metsChildren(const xmlNode* parent, const char* name)
{
    std::vector<xmlNode*> found;
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
        if (isMets(child, name))
            found.push_back(child);
    }
    return found;
}

// xlink:href, or a bare href in a file without the xlink namespace.
QString hrefOf(const xmlNode* node)
{
    // xmlGetNsProp hands back an allocated copy, which has to be released with xmlFree once it is
    // converted.
    xmlChar* value = xmlGetNsProp(node, reinterpret_cast<const xmlChar*>("href"), kXlinkNs);
    if (!value)
        return NxLibXml::attribute(node, "href");
    const QString href = NxLibXml::toQString(value);
    xmlFree(value);
    return href;
}

// The page divs of a physical structure map, wherever they are nested,
// in document order.
void collectPageDivs(xmlNode* node, std::vector<xmlNode*>* divs)
{
    for (xmlNode* child = node->children; child; child = child->next) {
        if (!isMets(child, "div"))
            continue;
        // A page div is not searched for further page divs, so a page nested in another one does
        // not become a page of its own.
        if (NxLibXml::attribute(child, "TYPE").compare("page", Qt::CaseInsensitive) == 0)
            divs->push_back(child);
        else
            collectPageDivs(child, divs);
    }
}

// The fptrs of a page div, also those inside a par, seq or area.
void collectFileIds(const xmlNode* node, QStringList* ids)
{
    for (xmlNode* child = node->children; child; child = child->next) {
        // Nested divs are left out here, so files named only inside them are not tied to this page
        // and are treated like files the structure map does not mention.
        if (child->type != XML_ELEMENT_NODE || isMets(child, "div"))
            continue;
        const QString id = NxLibXml::attribute(child, "FILEID");
        if ((isMets(child, "fptr") || isMets(child, "area")) && !id.isEmpty())
            *ids << id;
        collectFileIds(child, ids);
    }
}

// Compares whole dash-separated parts: OCR-D-GT-SEG-LINE splits into OCR, D, GT, SEG and LINE and
// matches, while a group called OCR-D-GTX does not.
bool isGroundTruthGroup(const QString& use)
{
    return use.split(QLatin1Char('-')).contains(QLatin1String("GT"), Qt::CaseInsensitive);
}

// A file's name without its extension and without the group's prefix that
// OCR-D puts in front of it (OCR-D-IMG_0001.tif and OCR-D-GT-SEG-LINE_0001.xml
// are both 0001).
QString stemOf(const QString& path, const QString& group)
{
    // Only the last extension is cut off, so page.v2.tif gives page.v2. Scans and their PAGE files
    // match only if what remains is equal, including upper and lower case.
    QString stem = QFileInfo(path).completeBaseName();
    if (!group.isEmpty() && stem.startsWith(group + QLatin1Char('_')))
        stem = stem.mid(group.size() + 1);
    return stem;
}

// The one spelling of a METS path used as key for both the cache and the stored group choices. It
// makes the path absolute and removes "." and ".." but does not resolve links, so a workspace
// reached through a link counts as a separate one.
QString cleanKey(const QString& metsPath)
{
    return QDir::cleanPath(QFileInfo(metsPath).absoluteFilePath());
}

// A cache entry with the state of the file on disk from just before it was parsed. The entry is
// valid only while size, modification time and metadata change time all still match; the last one
// notices a file replaced by one of equal size whose modification time was set back.
struct Cached {
    QString path;
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;
    std::shared_ptr<const NxMetsWorkspace> workspace;
};

// Must be held around every use of cache(), because even a lookup reorders the list.
QMutex cacheMutex;
std::list<Cached>& cache()
{
    static std::list<Cached> entries;
    return entries;
}

} // namespace

// Looks in the starting folder and then in its parent, two places in all. For
// ws/OCR-D-IMG/0001.tif these are ws/OCR-D-IMG/mets.xml and ws/mets.xml; a file nested one level
// deeper does not find ws/mets.xml.
QString NxMetsWorkspace::metsFileNear(const QFileInfo& fileOrFolder)
{
    QDir folder = fileOrFolder.isDir() ? QDir(fileOrFolder.absoluteFilePath()) : fileOrFolder.absoluteDir();
    for (int up = 0; up < 2; ++up) {
        const QFileInfo mets(folder, QLatin1String(kMetsName));
        if (mets.isFile())
            return mets.absoluteFilePath();
        if (!folder.cdUp())
            break;
    }
    return QString();
}

bool NxMetsWorkspace::isMetsName(const QFileInfo& file)
{
    return file.fileName().compare(QLatin1String(kMetsName), Qt::CaseInsensitive) == 0;
}

// Decides first whether a METS file is involved at all and returns the argument untouched if not.
// Otherwise the first entry of pageImages() wins. When that list is empty, a folder is returned as
// the folder, so that it can still be browsed, and a METS file as itself.
QFileInfo NxMetsWorkspace::pageToOpen(const QFileInfo& opened)
{
    QString mets;
    if (opened.isDir()) {
        const QFileInfo inside(QDir(opened.absoluteFilePath()), QLatin1String(kMetsName));
        if (inside.isFile())
            mets = inside.absoluteFilePath();
    } else if (isMetsName(opened) && opened.isFile()) {
        mets = opened.absoluteFilePath();
    }
    if (mets.isEmpty())
        return opened;
    const QStringList images = load(mets)->pageImages();
    if (!images.isEmpty())
        return QFileInfo(images.first());
    return opened.isDir() ? opened : QFileInfo(mets);
}

// Checks the cache under the lock, parses without it and takes it again to store the result. A
// workspace that failed to read is cached too, so a broken file is not parsed again until it
// changes on disk.
std::shared_ptr<const NxMetsWorkspace> NxMetsWorkspace::load(const QString& metsPath)
{
    const QString path = cleanKey(metsPath);
    QFileInfo info(path);
    // The state is taken before the file is read. If the file is rewritten during parsing, the
    // stored values are the old ones and the next call parses again; taken afterwards, they would
    // pair old content with the new state.
    const qint64 size = info.exists() ? info.size() : -1;
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    const qint64 changed = info.metadataChangeTime().toMSecsSinceEpoch();
    {
        QMutexLocker locker(&cacheMutex);
        for (auto it = cache().begin(); it != cache().end(); ++it) {
            if (it->path != path)
                continue;
            if (it->size == size && it->modified == modified && it->changed == changed) {
                // Moves the entry to the front without copying, which keeps the list in order of
                // last use, so that the entries dropped from the back are those unused the
                // longest.
                cache().splice(cache().begin(), cache(), it);
                return cache().front().workspace;
            }
            cache().erase(it);
            break;
        }
    }
    // Parsed outside the lock: two threads may parse one file at once, which
    // costs time, never a wrong answer.
    std::shared_ptr<NxMetsWorkspace> workspace(new NxMetsWorkspace());
    workspace->read(path);
    QMutexLocker locker(&cacheMutex);
    cache().push_front(Cached{path, size, modified, changed, workspace});
    // Dropping an entry does not invalidate a workspace in use: callers share ownership through
    // the pointer they were given.
    while (int(cache().size()) > kCachedWorkspaces)
        cache().pop_back();
    return workspace;
}

// Fills an empty workspace exactly once, before anyone else can see it. On failure it sets the
// problem text and leaves the lists empty, so the queries still work and simply find nothing. The
// values needed later are copied into Qt strings, as the XML tree is freed on return.
void NxMetsWorkspace::read(const QString& path)
{
    mets = path;
    // Canonical, because resolve() compares canonical file paths against it as a prefix; a root
    // that still contained a link would make files inside the workspace look as if they were
    // outside. It is empty if the folder does not exist.
    root = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    QByteArray bytes;
    QString error;
    if (!NxLibXml::readFile(path, &bytes, &error)) {
        problem = error;
        return;
    }
    // No network, no external DTD, entity references left unexpanded.
    NxXmlDocPtr doc = NxLibXml::parse(bytes, path, &error);
    if (!doc) {
        problem = error;
        return;
    }
    xmlNode* top = xmlDocGetRootElement(doc.get());
    if (!isMets(top, "mets")) {
        problem = QCoreApplication::translate("NxMetsWorkspace", "not a METS file (its root element is not mets:mets)");
        return;
    }
    // The file section has to come first: the structure map refers to files by ID and finds them
    // through the byId map filled here.
    readFileSection(top);
    readStructMap(top);
    qCDebug(lcPageXml).noquote() << "workspace" << path << all.size() << "files" << pages.size() << "pages"
                                 << "PAGE groups" << pageGroupList;
}

// Adds each file to the list even when its href is refused, so that a query can later tell the
// user why it is not opened.
void NxMetsWorkspace::readFileSection(const xmlNode* top)
{
    for (xmlNode* section : metsChildren(top, "fileSec")) {
        // Groups may be nested; each file belongs to its nearest group.
        std::vector<xmlNode*> groups = metsChildren(section, "fileGrp");
        // The list grows while it is walked, hence the index instead of iterators, which push_back
        // could invalidate. Nested groups are appended behind those already waiting: with A
        // holding A1 and followed by B, the order is A, B, A1. The group lists, and with them the
        // default order, follow this sequence.
        for (size_t g = 0; g < groups.size(); ++g) {
            xmlNode* group = groups[g];
            for (xmlNode* inner : metsChildren(group, "fileGrp"))
                groups.push_back(inner);
            const QString use = NxLibXml::attribute(group, "USE");
            bool holdsPage = false;
            bool holdsImage = false;
            for (xmlNode* fileNode : metsChildren(group, "file")) {
                File file;
                file.id = NxLibXml::attribute(fileNode, "ID");
                file.group = use;
                file.mimeType = NxLibXml::attribute(fileNode, "MIMETYPE").trimmed();
                // A file may give several locations; only the first is used.
                const std::vector<xmlNode*> locations = metsChildren(fileNode, "FLocat");
                file.href = locations.empty() ? QString() : hrefOf(locations.front()).trimmed();
                file.path = resolve(file.href, &file.refusal);
                if (!file.refusal.isEmpty())
                    qCDebug(lcPageXml).noquote() << "refused" << file.href << ":" << file.refusal;
                holdsPage = holdsPage || isPage(file);
                holdsImage = holdsImage || isImage(file);
                const int index = int(all.size());
                // For a duplicate ID or path the first file keeps the entry. Later ones stay in
                // the list but cannot be reached through these maps.
                if (!file.id.isEmpty() && !byId.contains(file.id))
                    byId.insert(file.id, index);
                if (!file.path.isEmpty() && !byPath.contains(file.path))
                    byPath.insert(file.path, index);
                all.push_back(std::move(file));
            }
            if (holdsPage && !pageGroupList.contains(use))
                pageGroupList << use;
            if (holdsImage && !imageGroupList.contains(use))
                imageGroupList << use;
        }
    }
}

// Builds the pages from the first physical structure map and assigns each file to at most one
// page. Pages without any known file are kept as well, with an empty file list.
void NxMetsWorkspace::readStructMap(const xmlNode* top)
{
    for (xmlNode* map : metsChildren(top, "structMap")) {
        if (NxLibXml::attribute(map, "TYPE").compare("PHYSICAL", Qt::CaseInsensitive) != 0)
            continue;
        std::vector<xmlNode*> divs;
        collectPageDivs(map, &divs);
        // ORDER, where the divs give it, is the page order; otherwise the
        // order they are written in.
        std::vector<std::pair<long long, xmlNode*>> ordered;
        for (size_t i = 0; i < divs.size(); ++i) {
            bool numbered = false;
            const long long order = NxLibXml::attribute(divs[i], "ORDER").toLongLong(&numbered);
            // A div without a usable ORDER counts as 0 and the sort is stable. With no numbers at
            // all the written order therefore survives, while divs with ORDER 2, ORDER 1 and none
            // come out as none, 1, 2.
            ordered.emplace_back(numbered ? order : 0, divs[i]);
        }
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : ordered) {
            Page page;
            page.id = NxLibXml::attribute(entry.second, "ID");
            QStringList ids;
            collectFileIds(entry.second, &ids);
            const int pageIndex = int(pages.size());
            for (const QString& id : ids) {
                const auto found = byId.constFind(id);
                // Skips IDs the file section does not declare, and files already taken by an
                // earlier page or named twice in this one. pageOfFile can hold only one page for
                // each file.
                if (found == byId.constEnd() || pageOfFile.contains(found.value()))
                    continue;
                page.files.push_back(found.value());
                pageOfFile.insert(found.value(), pageIndex);
            }
            pages.push_back(std::move(page));
        }
        break;
    }
}

// Returns a path under root, or an empty one with the reason in refusal. The checks run from the
// text of the href to the real location on disk, and their order matters because decoding can
// bring up characters that the later checks look for.
QString NxMetsWorkspace::resolve(const QString& href, QString* refusal) const
{
    QString relative = href;
    if (relative.isEmpty()) {
        *refusal = QCoreApplication::translate("NxMetsWorkspace", "it names no file");
        return QString();
    }
    if (relative.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        relative = relative.mid(5);
        if (relative.startsWith(QLatin1Char('/'))) {
            *refusal = QCoreApplication::translate("NxMetsWorkspace", "it is an absolute file URL");
            return QString();
        }
        // Only the URL form is percent-decoded; in a plain path a % is an ordinary character. The
        // checks for a leading slash and a null character come after this, so "file:%2Fetc" is
        // decoded to "/etc" and refused as absolute.
        relative = QUrl::fromPercentEncoding(relative.toUtf8());
    } else {
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
        if (scheme.match(relative).hasMatch()) {
            *refusal = QCoreApplication::translate("NxMetsWorkspace", "it is a URL, and nothing is fetched from elsewhere");
            return QString();
        }
    }
    if (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('\\'))) {
        *refusal = QCoreApplication::translate("NxMetsWorkspace", "it is an absolute path");
        return QString();
    }
    if (relative.contains(QChar(0))) {
        *refusal = QCoreApplication::translate("NxMetsWorkspace", "it holds a null character");
        return QString();
    }
    if (root.isEmpty()) {
        *refusal = QCoreApplication::translate("NxMetsWorkspace", "the workspace folder cannot be resolved");
        return QString();
    }
    // cleanPath works out ".." on the text alone: with root /ws, "a/../b.tif" becomes /ws/b.tif,
    // and "../x.tif" becomes /x.tif, which fails the prefix test. The trailing slash in the prefix
    // keeps /ws2/x.tif from passing as a file inside /ws.
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + relative);
    const QString inside = root + QLatin1Char('/');
    if (!joined.startsWith(inside)) {
        *refusal = QCoreApplication::translate("NxMetsWorkspace", "it lies outside the workspace folder");
        return QString();
    }
    // A file that does not exist has no canonical path, so the cleaned one is kept; pageFileFor()
    // can then report it as missing instead of refused.
    const QFileInfo info(joined);
    if (!info.exists())
        return joined;
    // The text check above cannot see links, so the prefix is tested again on the path with its
    // links resolved.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.startsWith(inside)) {
        *refusal = QCoreApplication::translate("NxMetsWorkspace", "a link leads it outside the workspace folder");
        return QString();
    }
    return canonical;
}

bool NxMetsWorkspace::isImage(const File& file) const
{
    return file.mimeType.startsWith(QLatin1String("image/"), Qt::CaseInsensitive);
}

bool NxMetsWorkspace::isPage(const File& file) const
{
    return file.mimeType.compare(QLatin1String(kPageMimeType), Qt::CaseInsensitive) == 0;
}

// Walks the groups backwards into two lists and joins them. Groups listed as OCR-D-GT-A,
// OCR-D-OCR-1, OCR-D-GT-B, OCR-D-OCR-2 give OCR-D-GT-B, OCR-D-GT-A, OCR-D-OCR-2, OCR-D-OCR-1.
QStringList NxMetsWorkspace::defaultOrder() const
{
    QStringList truth;
    QStringList other;
    for (auto it = pageGroupList.crbegin(); it != pageGroupList.crend(); ++it)
        (isGroundTruthGroup(*it) ? truth : other) << *it;
    return truth + other;
}

QString NxMetsWorkspace::defaultGroup() const
{
    const QStringList order = defaultOrder();
    return order.isEmpty() ? QString() : order.first();
}

QString NxMetsWorkspace::chosenGroup(const QString& metsPath)
{
    const QSettings settings;
    return settings.value(kGroupsKey).toMap().value(cleanKey(metsPath)).toString();
}

// Reads the whole map, changes one entry and writes the map back, which leaves the choices for
// other workspaces as they were.
void NxMetsWorkspace::chooseGroup(const QString& metsPath, const QString& group)
{
    QSettings settings;
    QVariantMap map = settings.value(kGroupsKey).toMap();
    if (group.isEmpty())
        map.remove(cleanKey(metsPath));
    else
        map.insert(cleanKey(metsPath), group);
    settings.setValue(kGroupsKey, map);
}

// A stored choice can outlive its group when the METS file is rewritten, so it counts only while
// the group is still listed.
QString NxMetsWorkspace::groupInUse() const
{
    const QString chosen = chosenGroup(mets);
    return pageGroupList.contains(chosen) ? chosen : defaultGroup();
}

// Gives at most one image for a page and leaves out pages without a usable one, so a position in
// the result is not a page index.
QStringList NxMetsWorkspace::pageImages() const
{
    QStringList images;
    // Existence is tested at each call and not while reading, since images can appear or vanish
    // while the METS file, and so the cached workspace, stays the same.
    auto usable = [this](int index) {
        const File& file = all[size_t(index)];
        return isImage(file) && !file.path.isEmpty() && QFileInfo(file.path).isFile();
    };
    for (const Page& page : pages) {
        // The page's image in the first image group the file section lists
        // (OCR-D-IMG before its derivatives), else its first image.
        int best = -1;
        int bestRank = int(imageGroupList.size());
        for (int index : page.files) {
            if (!usable(index))
                continue;
            const int rank = int(imageGroupList.indexOf(all[size_t(index)].group));
            // The first usable image is taken whatever its group, and a later one replaces it only
            // with a lower rank. With image groups OCR-D-IMG and OCR-D-IMG-BIN, a page listing its
            // BIN file first (rank 1) still ends up with the OCR-D-IMG file (rank 0).
            if (best < 0 || (rank >= 0 && rank < bestRank)) {
                best = index;
                bestRank = rank >= 0 ? rank : bestRank;
            }
        }
        if (best >= 0)
            images << all[size_t(best)].path;
    }
    // Images of the first image group that the structure map leaves out (all
    // of them without one) follow in the file section's order.
    const QString group = imageGroupList.isEmpty() ? QString() : imageGroupList.first();
    for (int i = 0; i < int(all.size()); ++i) {
        if (all[size_t(i)].group == group && !pageOfFile.contains(i) && usable(i))
            images << all[size_t(i)].path;
    }
    return images;
}

// Unlike pageImages() this takes each page's images from any group, as long as they lie directly
// in folder, and does not check that they exist. The folder is made canonical because the stored
// paths are.
QStringList NxMetsWorkspace::pageImagesIn(const QString& folder) const
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    QStringList names;
    auto take = [&](int index) {
        const File& file = all[size_t(index)];
        if (isImage(file) && !file.path.isEmpty() && QFileInfo(file.path).absolutePath() == canonical)
            names << QFileInfo(file.path).fileName();
    };
    for (const Page& page : pages) {
        for (int index : page.files)
            take(index);
    }
    // Images the structure map leaves out follow in the file section's order.
    for (int i = 0; i < int(all.size()); ++i) {
        if (!pageOfFile.contains(i))
            take(i);
    }
    names.removeDuplicates();
    return names;
}

// imageIndex must be a valid index into the file list. The structure map decides alone if it knows
// the image: the stem comparison is not tried then, even when the page has no PAGE file. In both
// cases the first match in a group is kept.
QHash<QString, int> NxMetsWorkspace::pageFilesOf(int imageIndex) const
{
    QHash<QString, int> found;
    const auto page = pageOfFile.constFind(imageIndex);
    if (page != pageOfFile.constEnd()) {
        for (int index : pages[size_t(page.value())].files) {
            if (isPage(all[size_t(index)]) && !found.contains(all[size_t(index)].group))
                found.insert(all[size_t(index)].group, index);
        }
        return found;
    }
    // Not in the structure map: the PAGE file of the same stem in each group.
    const File& image = all[size_t(imageIndex)];
    // A refused file has no path, so its href supplies the name. This lets a refused PAGE file
    // still be matched and its reason be reported.
    const QString stem = stemOf(image.path.isEmpty() ? image.href : image.path, image.group);
    for (int i = 0; i < int(all.size()); ++i) {
        const File& file = all[size_t(i)];
        if (isPage(file) && !found.contains(file.group)
            && stemOf(file.path.isEmpty() ? file.href : file.path, file.group) == stem)
            found.insert(file.group, i);
    }
    return found;
}

// A choice that is no longer a PAGE group is passed on as empty, which brings back the default
// order with its fallback from group to group.
NxMetsWorkspace::Lookup NxMetsWorkspace::pageFileFor(const QString& imagePath) const
{
    const QString chosen = chosenGroup(mets);
    return pageFileFor(imagePath, pageGroupList.contains(chosen) ? chosen : QString());
}

// Finds the image by its canonical path, collects the PAGE files of its page by group and tries
// the groups in order. An image that is missing on disk or not listed gives a Lookup with listed
// false and nothing else set.
NxMetsWorkspace::Lookup NxMetsWorkspace::pageFileFor(const QString& imagePath, const QString& group) const
{
    Lookup lookup;
    const QString canonical = QFileInfo(imagePath).canonicalFilePath();
    const auto image = byPath.constFind(canonical);
    if (canonical.isEmpty() || image == byPath.constEnd())
        return lookup;
    lookup.listed = true;
    const QHash<QString, int> files = pageFilesOf(image.value());
    const QString metsName = QFileInfo(mets).fileName();
    const QStringList order = group.isEmpty() ? defaultOrder() : QStringList{group};
    for (const QString& candidate : order) {
        const auto found = files.constFind(candidate);
        if (found == files.constEnd())
            continue;
        const File& file = all[size_t(found.value())];
        lookup.group = candidate;
        if (!file.refusal.isEmpty()) {
            // Only the first refusal is noted. The note stays set when a later group supplies the
            // file, so a result can carry both a path and a note.
            if (lookup.note.isEmpty()) {
                lookup.note = QCoreApplication::translate("NxMetsWorkspace", "%1: the PAGE file of this page in %2 is \"%3\", which is not opened: %4")
                                  .arg(metsName, candidate, file.href, file.refusal);
            }
            // The default order goes on to the next group; a chosen group has no other.
            if (!group.isEmpty())
                return lookup;
            continue;
        }
        if (!QFileInfo(file.path).isFile()) {
            if (!group.isEmpty()) {
                lookup.note = QCoreApplication::translate("NxMetsWorkspace", "%1: the PAGE file of this page in %2, %3, does not exist")
                                  .arg(metsName, candidate, file.href);
                return lookup;
            }
            continue;
        }
        lookup.pagePath = file.path;
        return lookup;
    }
    // Reached with a chosen group only if the page has no entry in it, since a refused or missing
    // file has already returned above.
    if (!group.isEmpty()) {
        lookup.group = group;
        lookup.note = QCoreApplication::translate("NxMetsWorkspace", "%1: this page has no PAGE file in the group %2 chosen for the workspace")
                          .arg(metsName, group);
    }
    return lookup;
}

QStringList NxMetsWorkspace::refusals() const
{
    QStringList lines;
    for (const File& file : all) {
        if (!file.refusal.isEmpty())
            lines << QStringLiteral("%1 (%2): \"%3\": %4").arg(file.id, file.group, file.href, file.refusal);
    }
    return lines;
}

} // namespace mrk
