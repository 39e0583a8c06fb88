// The smallest Qt program that shows a page image in a window the size of
// the program's, the reference of bench_responsiveness's start-up figure: it
// decodes the image in a thread while its window is built and writes
// "first page painted" to standard error once the page is on screen, as the
// program's trace line does.
//
//   bench_minimal IMAGE

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <future>

namespace {

class PageWidget : public QWidget
{
public:
    void setPage(const QImage &image)
    {
        page = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xf0, 0xf0, 0xf0));
        if (page.isNull())
            return;
        const QSize fitted = page.size().scaled(size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), page);
        if (!reported) {
            reported = true;
            QTimer::singleShot(0, [] {
                std::fputs("first page painted\n", stderr);
                std::fflush(stderr);
            });
        }
    }

private:
    QImage page;
    bool reported = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QImageReader::setAllocationLimit(2048);
    const QString path = QString::fromLocal8Bit(argv[1]);
    std::future<QImage> decoded = std::async(std::launch::async, [path] { return QImageReader(path).read(); });
    PageWidget window;
    window.resize(1600, 1000);
    window.show();
    window.setPage(decoded.get());
    return app.exec();
}
