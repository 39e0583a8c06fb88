#pragma once

#include "gttool/NxGtRegion.h"
#include "nxcore/NxLine.h"

#include <QJsonObject>
#include <QPolygonF>
#include <QStringList>
#include <QUndoCommand>

#include <vector>

namespace mrk {

class NxPageDocument;

// One elementary change of a page, holding its before and after values so
// that it can be applied either way and written to the journal.
struct NxPageStep
{
    enum Kind {
        InsertRegion,   // after at index
        RemoveRegion,   // before at index
        ReplaceRegion,  // before -> after at index
        MoveRegion,     // from index to `to` (reading order)
        InsertLine,     // lineAfter at index
        RemoveLine,     // lineBefore at index
        PageTypes,      // paper/form before -> after
        ReferenceText,  // words of text textNumber before -> after
    };

    Kind kind = ReplaceRegion;
    int index = -1;
    int to = -1;
    // Identity (NxGtRegion::uid) of the region a region step acts on; the
    // journal names the region by it, as its index can mean another region
    // once the page has been read back from its file. 0 until known.
    int uid = 0;
    NxGtRegion before{std::vector<NxVector>(), 0};
    NxGtRegion after{std::vector<NxVector>(), 0};
    NxLine lineBefore;
    NxLine lineAfter;
    int paperBefore = -1;
    int paperAfter = -1;
    int formBefore = -1;
    int formAfter = -1;
    int textNumber = -1;
    QStringList wordsBefore;
    QStringList wordsAfter;

    // The step that takes the page back.
    NxPageStep inverted() const;
    QJsonObject toJson() const;
    // False when obj is not a step this program writes.
    static bool fromJson(const QJsonObject &obj, NxPageStep &step);
};

// One user edit of a page: a named list of steps, applied in order by redo()
// and taken back in reverse by undo(). Every change of a page goes through
// one of these on the page document's undo stack.
class NxPageCommand : public QUndoCommand
{
public:
    NxPageCommand(NxPageDocument *document, const QString &text, std::vector<NxPageStep> steps);

    void redo() override;
    void undo() override;

    const std::vector<NxPageStep> &steps() const { return stepList; }
    // The same edit in the other direction, as a journal record.
    QJsonObject toJson(bool inverse = false) const;
    // Null when obj is not an edit record.
    static NxPageCommand *fromJson(NxPageDocument *document, const QJsonObject &obj);
    // The steps and name of an edit record; false when obj is not one.
    static bool stepsFromJson(const QJsonObject &obj, std::vector<NxPageStep> &steps, QString &text);

    // The edits the view and the panels make.
    static NxPageCommand *addRegion(NxPageDocument *document, const NxGtRegion &region,
                                    const QString &text);
    static NxPageCommand *changeRegion(NxPageDocument *document, int index, const NxGtRegion &after,
                                       const QString &text);
    static NxPageCommand *deleteRegion(NxPageDocument *document, int index);
    static NxPageCommand *regionToLine(NxPageDocument *document, int index, const NxLine &line);
    // On another tool's page: the region stays, as a text line (level 2)
    // with line as its baseline.
    static NxPageCommand *regionToTextLine(NxPageDocument *document, int index, const NxLine &line);
    static NxPageCommand *moveRegion(NxPageDocument *document, int from, int to);
    // Puts the regions into a new order: order[i] is the present index of
    // the region that goes to place i. Made of as few moves as the order
    // allows; null when the order changes nothing or is not a permutation.
    static NxPageCommand *reorderRegions(NxPageDocument *document, const std::vector<int> &order,
                                         const QString &text);
    static NxPageCommand *deleteLine(NxPageDocument *document, int index);
    static NxPageCommand *setPageTypes(NxPageDocument *document, int paperType, int formType,
                                       const QString &text);
    static NxPageCommand *setReferenceWords(NxPageDocument *document, int textNumber,
                                            const QStringList &before, const QStringList &after,
                                            const QString &text);

private:
    NxPageDocument *document;
    std::vector<NxPageStep> stepList;
};

} // namespace mrk
