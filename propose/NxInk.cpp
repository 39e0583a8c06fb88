#include "propose/NxInk.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace mrk {

namespace {

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

} // namespace

NxInk::NxInk(const QImage& image)
{
    if (image.isNull())
        return;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const cv::Mat g(gray.height(), gray.width(), CV_8UC1, const_cast<uchar*>(gray.constBits()),
                    size_t(gray.bytesPerLine()));
    const int scale = 8;
    cv::Mat small;
    cv::resize(g, small, cv::Size(std::max(1, g.cols / scale), std::max(1, g.rows / scale)), 0, 0, cv::INTER_AREA);
    cv::Mat background;
    cv::dilate(small, background, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7)));
    cv::blur(background, background, cv::Size(5, 5));
    cv::Mat full;
    cv::resize(background, full, g.size(), 0, 0, cv::INTER_LINEAR);
    cv::max(full, 1, full);
    flat = QImage(gray.width(), gray.height(), QImage::Format_Grayscale8);
    cv::Mat flatView(flat.height(), flat.width(), CV_8UC1, flat.bits(), size_t(flat.bytesPerLine()));
    cv::divide(g, full, flatView, 255.0);
    cv::Mat smooth;
    cv::medianBlur(flatView, smooth, 3);
    cv::Mat ink;
    const double threshold = cv::threshold(smooth, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    if (255 - threshold < 40)
        return;

    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    std::vector<Blob> all;
    std::vector<double> heights;
    for (int i = 1; i < count; ++i) {
        Blob b;
        b.box = QRect(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                      stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        b.area = stats.at<int>(i, cv::CC_STAT_AREA);
        b.cx = centroids.at<double>(i, 0);
        b.cy = centroids.at<double>(i, 1);
        all.push_back(b);
        if (b.area >= 30)
            heights.push_back(b.box.height());
    }
    height = std::max(4.0, medianOf(heights));
    empty = false;

    // Writing is blobs of letter size; what is far smaller counts only next
    // to them (a dot, an accent, a comma), and what is far larger is a rule
    // or a frame.
    std::vector<const Blob*> large;
    for (const Blob& b : all) {
        if (b.box.height() >= 0.4 * height && b.box.width() <= 0.5 * image.width() && b.box.height() <= 5 * height)
            large.push_back(&b);
    }
    std::sort(large.begin(), large.end(), [](const Blob* a, const Blob* b) { return a->box.left() < b->box.left(); });
    // A small blob belongs to writing when it sits over a letter (a dot, an
    // accent) or beside one on its line (a full stop, a comma, a hyphen).
    const double reach = 0.5 * height;
    for (const Blob& b : all) {
        if (b.box.width() > 0.5 * image.width() || b.box.height() > 5 * height)
            continue;
        if (b.box.height() >= 0.4 * height) {
            kept.push_back(b);
            continue;
        }
        if (b.area < std::max(3.0, 0.004 * height * height))
            continue;
        const double left = b.box.left() - reach;
        const auto first = std::lower_bound(large.begin(), large.end(), left - 5 * height,
                                            [](const Blob* l, double x) { return l->box.left() < x; });
        bool belongs = false;
        for (auto it = first; it != large.end() && (*it)->box.left() <= b.box.right() + reach; ++it) {
            const QRect& l = (*it)->box;
            const bool over = b.box.right() >= l.left() - 0.15 * height && b.box.left() <= l.right() + 0.15 * height
                           && b.box.bottom() <= l.top() + 0.3 * height && l.top() - b.box.bottom() <= reach;
            const bool beside = b.cy >= l.top() && b.cy <= l.bottom() + 0.2 * height
                             && b.box.left() - l.right() <= reach && l.left() - b.box.right() <= reach;
            if (over || beside) {
                belongs = true;
                break;
            }
        }
        if (belongs)
            kept.push_back(b);
    }
}

NxInk::~NxInk() = default;

QRectF NxInk::tighten(const QRectF& box, bool keepTrailing) const
{
    std::vector<const Blob*> inside;
    for (const Blob& b : kept) {
        const QRectF r(b.box);
        if (!r.intersects(box))
            continue;
        const QRectF common = r.intersected(box);
        // A blob reaching far out of the box is its neighbour's.
        if (common.width() * common.height() < 0.5 * r.width() * r.height())
            continue;
        inside.push_back(&b);
    }
    QRectF letters;
    for (const Blob* b : inside) {
        if (b->box.height() >= 0.4 * height)
            letters = letters.isNull() ? QRectF(b->box) : letters.united(QRectF(b->box));
    }
    if (letters.isNull())
        return box;
    // Small blobs count where they sit over the letters (dots, accents), or
    // after them when the word ends in a hyphen; punctuation and specks
    // beside the letters stay out.
    QRectF tight = letters;
    for (const Blob* b : inside) {
        if (b->box.height() >= 0.4 * height)
            continue;
        const QRectF r(b->box);
        const bool over = r.right() >= letters.left() && r.left() <= letters.right();
        const bool trailing = keepTrailing && r.left() >= letters.right() - 1;
        if (over || trailing)
            tight = tight.united(r);
    }
    return tight.intersected(box.adjusted(-2, -2, 2, 2));
}

} // namespace mrk
