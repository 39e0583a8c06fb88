/*
 * Builds undoable page edits out of small reversible steps and turns them into JSON records and
 * back. The factory functions at the end read the current state of the document, store it in steps
 * next to the wanted state, and change nothing themselves. The page changes when redo() hands the
 * steps to the document in order, or undo() hands over their inverses from last to first. Because
 * of this, the index in a step counts on the page as the steps before it leave it. Records read
 * back go through the same step type, so a command rebuilt from JSON runs like a fresh one.
 */
#include "document/NxPageCommand.h"

#include "document/NxPageDocument.h"

#include <QJsonArray>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <utility>

namespace mrk {

namespace {

// Indexed by the step's kind when writing, and the position found here is cast back to a kind when
// reading, so the order must match the enum. The strings are stored in records: changing one makes
// records that hold the old name unreadable.
const char *const kindNames[] = {"insertRegion", "removeRegion", "replaceRegion", "moveRegion",
                                 "insertLine",   "removeLine",   "pageTypes",     "referenceText"};

QJsonObject regionToJson(const NxGtRegion &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), r.kind);
    o.insert(QStringLiteral("type"), r.contentType);
    o.insert(QStringLiteral("table"), r.tableFlag);
    o.insert(QStringLiteral("text"), QString::fromStdString(r.text));
    o.insert(QStringLiteral("attr"), r.attrType);
    o.insert(QStringLiteral("area"), r.area);
    o.insert(QStringLiteral("uid"), r.uid);
    QJsonArray pts;
    // Corners are stored flat as x, y, x, y, so a region of four corners gives eight numbers.
    for (const NxVector &v : r.polygon) {
        pts.append(double(v.x));
        pts.append(double(v.y));
    }
    o.insert(QStringLiteral("pts"), pts);
    return o;
}

// Returns false for a value that is not an object or for a corner that is not finite; r may then
// be partly filled and must not be used. Missing fields do not fail: the type and table flag
// become -1, the other numbers 0, and the text empty.
bool regionFromJson(const QJsonValue &value, NxGtRegion &r)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    r.kind = o.value(QStringLiteral("kind")).toInt();
    r.contentType = o.value(QStringLiteral("type")).toInt(-1);
    r.tableFlag = o.value(QStringLiteral("table")).toInt(-1);
    r.text = o.value(QStringLiteral("text")).toString().toStdString();
    r.attrType = o.value(QStringLiteral("attr")).toInt();
    r.area = o.value(QStringLiteral("area")).toInt();
    r.uid = o.value(QStringLiteral("uid")).toInt();
    r.polygon.clear();
    const QJsonArray pts = o.value(QStringLiteral("pts")).toArray();
    // Reads pairs; the bound i + 1 leaves out a last x without its y, so seven numbers give three
    // corners.
    for (int i = 0; i + 1 < pts.size(); i += 2) {
        const double x = pts[i].toDouble();
        const double y = pts[i + 1].toDouble();
        // A damaged record must not bring a non-finite corner into the page.
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        r.polygon.emplace_back(float(x), float(y));
    }
    return true;
}

// Start point first, then end point, the order lineFromJson() reads them in.
QJsonArray lineToJson(const NxLine &l)
{
    const NxVector a = l.getStart();
    const NxVector b = l.getEnd();
    return QJsonArray{double(a.x), double(a.y), double(b.x), double(b.y)};
}

// An array without exactly four entries gives a default line rather than an error, so the step
// that holds it still counts as read.
NxLine lineFromJson(const QJsonValue &value)
{
    const QJsonArray a = value.toArray();
    if (a.size() != 4)
        return NxLine();
    return NxLine(float(a[0].toDouble()), float(a[1].toDouble()), float(a[2].toDouble()), float(a[3].toDouble()));
}

} // namespace

// ---------------------------------------------------------------- steps

NxPageStep NxPageStep::inverted() const
{
    // The before and after pairs are swapped whatever the kind, since the unused ones do no harm.
    // The index and the identity stay, so the inverse of a removal puts the region back at the
    // place it was taken from.
    NxPageStep s = *this;
    std::swap(s.before, s.after);
    std::swap(s.lineBefore, s.lineAfter);
    std::swap(s.paperBefore, s.paperAfter);
    std::swap(s.formBefore, s.formAfter);
    std::swap(s.wordsBefore, s.wordsAfter);
    switch (kind) {
    case InsertRegion: s.kind = RemoveRegion; break;
    case RemoveRegion: s.kind = InsertRegion; break;
    case InsertLine: s.kind = RemoveLine; break;
    case RemoveLine: s.kind = InsertLine; break;
    // The target of a move counts in the list with the region already taken out. A move from 2 to
    // 5 is therefore undone by exactly a move from 5 to 2, with no correction by one.
    case MoveRegion: std::swap(s.index, s.to); break;
    // Replacing a region, the page types and the reference text keep their kind; swapping their
    // values is the whole inverse.
    default: break;
    }
    return s;
}

QJsonObject NxPageStep::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("step"), QString::fromLatin1(kindNames[kind]));
    o.insert(QStringLiteral("index"), index);
    // The identity lets a replay find the region even if the file lists its regions in another
    // order. Lines and page values have none and are written without it.
    if (kind == InsertRegion || kind == RemoveRegion || kind == ReplaceRegion || kind == MoveRegion)
        o.insert(QStringLiteral("region"), uid);
    // Only the side the kind needs is written: an insertion has no before, a removal no after.
    // fromJson() has to read the same keys for each kind.
    switch (kind) {
    case InsertRegion:
        o.insert(QStringLiteral("after"), regionToJson(after));
        break;
    case RemoveRegion:
        o.insert(QStringLiteral("before"), regionToJson(before));
        break;
    case ReplaceRegion:
        o.insert(QStringLiteral("before"), regionToJson(before));
        o.insert(QStringLiteral("after"), regionToJson(after));
        break;
    case MoveRegion:
        o.insert(QStringLiteral("to"), to);
        break;
    case InsertLine:
        o.insert(QStringLiteral("line"), lineToJson(lineAfter));
        break;
    case RemoveLine:
        o.insert(QStringLiteral("line"), lineToJson(lineBefore));
        break;
    case PageTypes:
        // Each pair is old value, then new value; fromJson() refuses a pair of any other length.
        o.insert(QStringLiteral("paper"), QJsonArray{paperBefore, paperAfter});
        o.insert(QStringLiteral("form"), QJsonArray{formBefore, formAfter});
        break;
    case ReferenceText:
        o.insert(QStringLiteral("text"), textNumber);
        o.insert(QStringLiteral("before"), QJsonArray::fromStringList(wordsBefore));
        o.insert(QStringLiteral("after"), QJsonArray::fromStringList(wordsAfter));
        break;
    }
    return o;
}

// Fills only the fields the step's kind uses and leaves the rest of s as it was, so s should be
// freshly made. False means the step is unknown or damaged and s is not to be used.
bool NxPageStep::fromJson(const QJsonObject &o, NxPageStep &s)
{
    const QString name = o.value(QStringLiteral("step")).toString();
    int k = -1;
    for (int i = 0; i < int(sizeof kindNames / sizeof kindNames[0]); ++i) {
        if (name == QLatin1String(kindNames[i]))
            k = i;
    }
    if (k < 0)
        return false;
    s.kind = Kind(k);
    // A missing index becomes -1 and not 0, so that it cannot pass for the first place.
    s.index = o.value(QStringLiteral("index")).toInt(-1);
    // Absent from journals written before regions were named by identity.
    s.uid = o.value(QStringLiteral("region")).toInt(0);
    // An entry that is not a string becomes an empty word instead of being dropped, so the words
    // after it keep their positions.
    auto strings = [](const QJsonValue &v) {
        QStringList list;
        for (const QJsonValue &w : v.toArray())
            list << w.toString();
        return list;
    };
    switch (s.kind) {
    case InsertRegion:
        return regionFromJson(o.value(QStringLiteral("after")), s.after);
    case RemoveRegion:
        return regionFromJson(o.value(QStringLiteral("before")), s.before);
    case ReplaceRegion:
        return regionFromJson(o.value(QStringLiteral("before")), s.before)
               && regionFromJson(o.value(QStringLiteral("after")), s.after);
    case MoveRegion:
        // A missing target becomes -1, which NxJournalReplay::placeSteps() refuses.
        s.to = o.value(QStringLiteral("to")).toInt(-1);
        return true;
    case InsertLine:
        s.lineAfter = lineFromJson(o.value(QStringLiteral("line")));
        return true;
    case RemoveLine:
        s.lineBefore = lineFromJson(o.value(QStringLiteral("line")));
        return true;
    case PageTypes: {
        const QJsonArray p = o.value(QStringLiteral("paper")).toArray();
        const QJsonArray f = o.value(QStringLiteral("form")).toArray();
        if (p.size() != 2 || f.size() != 2)
            return false;
        s.paperBefore = p[0].toInt(-1);
        s.paperAfter = p[1].toInt(-1);
        s.formBefore = f[0].toInt(-1);
        s.formAfter = f[1].toInt(-1);
        return true;
    }
    case ReferenceText:
        s.textNumber = o.value(QStringLiteral("text")).toInt(-1);
        s.wordsBefore = strings(o.value(QStringLiteral("before")));
        s.wordsAfter = strings(o.value(QStringLiteral("after")));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- command

NxPageCommand::NxPageCommand(NxPageDocument *document, const QString &text, std::vector<NxPageStep> steps)
    : QUndoCommand(text), document(document), stepList(std::move(steps))
{
}

// Runs the steps in list order. QUndoStack calls this on push too, so it also makes the edit the
// first time.
void NxPageCommand::redo()
{
    // A region added again keeps the identity it was given the first time.
    for (NxPageStep &s : stepList)
        document->apply(s);
}

void NxPageCommand::undo()
{
    // Backwards, because the indexes of a later step count on the page the earlier steps made;
    // undone in list order, they could point at the wrong region.
    for (auto it = stepList.rbegin(); it != stepList.rend(); ++it) {
        // The inverse is a copy, so the stored step stays as it is for the next redo.
        NxPageStep back = it->inverted();
        document->apply(back);
    }
}

// With inverse set, the undo is written as an ordinary forward record: the steps are reversed and
// each one inverted. Removing a region and adding a line becomes removing the line, then inserting
// the region.
QJsonObject NxPageCommand::toJson(bool inverse) const
{
    QJsonArray steps;
    if (inverse) {
        for (auto it = stepList.rbegin(); it != stepList.rend(); ++it)
            steps.append(it->inverted().toJson());
    } else {
        for (const NxPageStep &s : stepList)
            steps.append(s.toJson());
    }
    QJsonObject o;
    o.insert(QStringLiteral("edit"), inverse ? QObject::tr("Undo %1").arg(text()) : text());
    o.insert(QStringLiteral("steps"), steps);
    return o;
}

// One unreadable step fails the whole record, as the steps after it count on its effect. On
// failure, steps may hold those read so far and text is left alone. A missing list fails, but an
// empty one is read as an edit without steps.
bool NxPageCommand::stepsFromJson(const QJsonObject &obj, std::vector<NxPageStep> &steps, QString &text)
{
    steps.clear();
    if (!obj.contains(QStringLiteral("steps")))
        return false;
    for (const QJsonValue &v : obj.value(QStringLiteral("steps")).toArray()) {
        NxPageStep s;
        if (!v.isObject() || !NxPageStep::fromJson(v.toObject(), s))
            return false;
        steps.push_back(std::move(s));
    }
    text = obj.value(QStringLiteral("edit")).toString();
    return true;
}

// Returns null if the record cannot be read. The command returned has not touched the page yet.
NxPageCommand *NxPageCommand::fromJson(NxPageDocument *document, const QJsonObject &obj)
{
    std::vector<NxPageStep> steps;
    QString text;
    if (!stepsFromJson(obj, steps, text))
        return nullptr;
    return new NxPageCommand(document, text, std::move(steps));
}

// ---------------------------------------------------------------- edits

NxPageCommand *NxPageCommand::addRegion(NxPageDocument *document, const NxGtRegion &region, const QString &text)
{
    NxPageStep s;
    s.kind = NxPageStep::InsertRegion;
    // One past the last region, so the new one is appended.
    s.index = document->regionCount();
    s.after = region;
    return new NxPageCommand(document, text, {s});
}

NxPageCommand *NxPageCommand::changeRegion(NxPageDocument *document, int index, const NxGtRegion &after,
                                           const QString &text)
{
    NxPageStep s;
    s.kind = NxPageStep::ReplaceRegion;
    s.index = index;
    // Copied now, since undo has nothing else to restore the old region from.
    s.before = document->region(index);
    s.uid = s.before.uid;
    s.after = after;
    // Whatever identity the caller's region carries is overwritten: a changed region remains the
    // same region, and later steps can still find it by its identity.
    s.after.uid = s.uid;
    return new NxPageCommand(document, text, {s});
}

NxPageCommand *NxPageCommand::deleteRegion(NxPageDocument *document, int index)
{
    NxPageStep s;
    s.kind = NxPageStep::RemoveRegion;
    s.index = index;
    // The full copy is what undo inserts again, once inverted() has moved it to the after side.
    s.before = document->region(index);
    s.uid = s.before.uid;
    return new NxPageCommand(document, QObject::tr("Delete Region"), {s});
}

// Both steps sit in one command, so a single undo takes the line away and brings the region back.
NxPageCommand *NxPageCommand::regionToLine(NxPageDocument *document, int index, const NxLine &line)
{
    NxPageStep remove;
    remove.kind = NxPageStep::RemoveRegion;
    remove.index = index;
    remove.before = document->region(index);
    remove.uid = remove.before.uid;
    NxPageStep add;
    add.kind = NxPageStep::InsertLine;
    // Lines have their own list, so removing the region first does not shift this index.
    add.index = int(document->page().textLines.size());
    add.lineAfter = line;
    return new NxPageCommand(document, QObject::tr("Region to Text Line"), {remove, add});
}

// Unlike regionToLine(), this keeps the region on the page and changes only its attrType, next to
// adding the line.
NxPageCommand *NxPageCommand::regionToTextLine(NxPageDocument *document, int index, const NxLine &line)
{
    NxPageStep change;
    change.kind = NxPageStep::ReplaceRegion;
    change.index = index;
    change.before = document->region(index);
    change.after = change.before;
    change.after.attrType = 2;
    NxPageStep add;
    add.kind = NxPageStep::InsertLine;
    add.index = int(document->page().textLines.size());
    add.lineAfter = line;
    return new NxPageCommand(document, QObject::tr("Region to Text Line"), {change, add});
}

NxPageCommand *NxPageCommand::moveRegion(NxPageDocument *document, int from, int to)
{
    NxPageStep s;
    s.kind = NxPageStep::MoveRegion;
    s.index = from;
    s.to = to;
    // The identity is looked up only for a valid place; otherwise the step keeps its default one.
    if (from >= 0 && from < document->regionCount())
        s.uid = document->region(from).uid;
    return new NxPageCommand(document, QObject::tr("Reorder Regions"), {s});
}

// order[i] is the present index of the region wanted at place i. Returns null if order is not a
// permutation of all regions or if nothing has to move, so callers must check. Moves as few
// regions as possible: for order {3, 0, 1, 2}, regions 0, 1 and 2 stay and the only step moves
// region 3 from place 3 to 0.
NxPageCommand *NxPageCommand::reorderRegions(NxPageDocument *document, const std::vector<int> &order,
                                             const QString &text)
{
    const int n = document->regionCount();
    if (int(order.size()) != n)
        return nullptr;
    // target[r]: the place region r goes to.
    std::vector<int> target(size_t(n), -1);
    // With exactly n entries, refusing those out of range or seen twice is enough to prove that
    // each region occurs once.
    for (int i = 0; i < n; ++i) {
        const int r = order[size_t(i)];
        if (r < 0 || r >= n || target[size_t(r)] >= 0)
            return nullptr;
        target[size_t(r)] = i;
    }

    // The regions of a longest run already in the wanted order stay where
    // they are; every other one is moved once.
    std::vector<int> tails;          // region ending the best run of each length
    // Links each region to the one before it in its run. It is needed because tails alone is not a
    // run: for targets {1, 2, 3, 0}, tails ends as {3, 1, 2}, while the links from region 2 give
    // the true run 2, 1, 0.
    std::vector<int> before(size_t(n), -1);
    for (int r = 0; r < n; ++r) {
        // The targets of the regions in tails rise, which allows a binary search for the first one
        // not below this region's target.
        const auto at = std::lower_bound(tails.begin(), tails.end(), target[size_t(r)],
                                         [&](int region, int t) { return target[size_t(region)] < t; });
        if (at != tails.begin())
            before[size_t(r)] = *(at - 1);
        // The region either makes a run longer than all so far, or ends a run of the same length
        // at a smaller target, which is easier to extend.
        if (at == tails.end())
            tails.push_back(r);
        else
            *at = r;
    }
    std::vector<bool> placed(size_t(n), false);
    // Walks the longest run from its end to its start; with no regions the loop does not run.
    for (int r = tails.empty() ? -1 : tails.back(); r >= 0; r = before[size_t(r)])
        placed[size_t(r)] = true;

    // A model of the page while the moves are made, because the document itself does not change
    // until redo().
    std::vector<int> current(static_cast<size_t>(n)); // current[p]: region now at place p
    for (int p = 0; p < n; ++p)
        current[size_t(p)] = p;
    std::vector<NxPageStep> steps;
    for (int i = 0; i < n; ++i) {
        const int r = order[size_t(i)];
        if (placed[size_t(r)])
            continue;
        const int from = int(std::find(current.begin(), current.end(), r) - current.begin());
        // Right behind the region that precedes it, which is in place by now.
        int to = 0;
        if (i > 0) {
            const int previous = int(std::find(current.begin(), current.end(), order[size_t(i - 1)])
                                     - current.begin());
            // Taking out a region that stands ahead of the previous one shifts that one down by a
            // place. With {0, 1, 2, 3} and region 0 wanted behind region 2, previous is 2; after
            // the removal region 2 is at place 1, so place 2 is right behind it.
            to = from < previous ? previous : previous + 1;
        }
        current.erase(current.begin() + from);
        current.insert(current.begin() + to, r);
        placed[size_t(r)] = true;
        if (from == to)
            continue;
        NxPageStep s;
        s.kind = NxPageStep::MoveRegion;
        s.index = from;
        s.to = to;
        // r is still a valid index into the untouched document, while from and to count on the
        // page as the earlier moves leave it.
        s.uid = document->region(r).uid;
        steps.push_back(s);
    }
    if (steps.empty())
        return nullptr;
    return new NxPageCommand(document, text, std::move(steps));
}

NxPageCommand *NxPageCommand::deleteLine(NxPageDocument *document, int index)
{
    NxPageStep s;
    s.kind = NxPageStep::RemoveLine;
    s.index = index;
    // The index must be that of an existing line, as the list is accessed without a range check.
    s.lineBefore = document->page().textLines[size_t(index)];
    return new NxPageCommand(document, QObject::tr("Delete Text Line"), {s});
}

NxPageCommand *NxPageCommand::setPageTypes(NxPageDocument *document, int paperType, int formType,
                                           const QString &text)
{
    NxPageStep s;
    s.kind = NxPageStep::PageTypes;
    s.paperBefore = document->page().paperType;
    s.formBefore = document->page().formType;
    s.paperAfter = paperType;
    s.formAfter = formType;
    return new NxPageCommand(document, text, {s});
}

// The old words come from the caller, not from the document as in the other edits. Undo hands back
// exactly this list, so it must be what the text held before the edit.
NxPageCommand *NxPageCommand::setReferenceWords(NxPageDocument *document, int textNumber,
                                                const QStringList &before, const QStringList &after,
                                                const QString &text)
{
    NxPageStep s;
    s.kind = NxPageStep::ReferenceText;
    s.textNumber = textNumber;
    s.wordsBefore = before;
    s.wordsAfter = after;
    return new NxPageCommand(document, text, {s});
}

} // namespace mrk
