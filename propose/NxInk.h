#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>

#include <memory>
#include <vector>

namespace mrk {

// The ink of a page: binarised against the page's own background (a wide
// maximum filter of the page, divided out, so a shadow at the fold or paper
// darkening towards an edge does not matter), as connected blobs, without
// the specks of dust and grain that lie apart from any writing.
class NxInk
{
public:
    struct Blob {
        QRect box;  // image pixels
        int area = 0;
        double cx = 0; // centre of its pixels
        double cy = 0;
    };

    explicit NxInk(const QImage& image);
    ~NxInk();

    // Nothing written: the threshold would sit in the paper's own grain.
    bool blank() const { return empty; }
    // The height of a typical letter, pixels.
    double letterHeight() const { return height; }
    const std::vector<Blob>& blobs() const { return kept; }
    // The page in grey with its background divided out: paper white
    // throughout, the ink as dark as it is against its own surroundings.
    const QImage& flattened() const { return flat; }

    // The box tightened to the letters it holds: blobs that lie mostly
    // inside it, with their dots and accents, without punctuation and specks
    // beside them (but with what follows the letters when keepTrailing, for
    // the hyphen of a word split across lines). The box itself when it holds
    // no letter.
    QRectF tighten(const QRectF& box, bool keepTrailing = false) const;

private:
    std::vector<Blob> kept;
    QImage flat;
    double height = 0;
    bool empty = true;
};

} // namespace mrk
