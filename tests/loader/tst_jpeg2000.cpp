// JPEG 2000 pages open like any other: through Qt's image readers, in folder
// listings, and refused with a clear note when damaged.
#include "loader/NxImageLoader.h"
#include "loader/NxImageRead.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <openjpeg.h>

#include <vector>

namespace {

// Writes image losslessly as JP2 or as a bare J2K code stream with OpenJPEG's
// encoder: one component for grey, three for colour.
bool encode(const QImage& source, const QString& path, bool jp2)
{
    const bool grey = source.format() == QImage::Format_Grayscale8;
    const QImage image = grey ? source : source.convertToFormat(QImage::Format_RGB32);
    const int n = grey ? 1 : 3;
    std::vector<opj_image_cmptparm_t> parameters(n);
    for (auto& p : parameters) {
        p = {};
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(image.width());
        p.h = OPJ_UINT32(image.height());
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* out = opj_image_create(OPJ_UINT32(n), parameters.data(), grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!out)
        return false;
    out->x1 = OPJ_UINT32(image.width());
    out->y1 = OPJ_UINT32(image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int i = y * image.width() + x;
            if (grey) {
                out->comps[0].data[i] = image.constScanLine(y)[x];
            } else {
                const QRgb rgb = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
                out->comps[0].data[i] = qRed(rgb);
                out->comps[1].data[i] = qGreen(rgb);
                out->comps[2].data[i] = qBlue(rgb);
            }
        }
    }
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    cp.tcp_numlayers = 1;
    cp.tcp_rates[0] = 0; // lossless
    cp.cp_disto_alloc = 1;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    bool ok = codec && opj_setup_encoder(codec, &cp, out);
    opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(QFile::encodeName(path).constData(), OPJ_FALSE)
                              : nullptr;
    ok = stream && opj_start_compress(codec, out, stream) && opj_encode(codec, stream)
        && opj_end_compress(codec, stream);
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(out);
    return ok;
}

QImage drawnPage(bool grey)
{
    QImage page(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.setPixel(x, y, qRgb((x * 2) % 256, (y * 3) % 256, (x + y) % 256));
    return grey ? page.convertToFormat(QImage::Format_Grayscale8) : page;
}

} // namespace

class TestJpeg2000 : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void decodes_data()
    {
        QTest::addColumn<bool>("grey");
        QTest::addColumn<bool>("jp2");
        QTest::addColumn<QString>("name");
        QTest::newRow("grey jp2") << true << true << "grey.jp2";
        QTest::newRow("colour jp2") << false << true << "colour.jp2";
        QTest::newRow("grey code stream") << true << false << "grey.j2k";
        // The content decides, not the name.
        QTest::newRow("colour code stream, odd name") << false << false << "colour.dat";
    }

    // Lossless files come back pixel for pixel, with their size known from
    // the header before decoding (which the allocation limit relies on).
    void decodes()
    {
        QFETCH(bool, grey);
        QFETCH(bool, jp2);
        QFETCH(QString, name);
        const QImage drawn = drawnPage(grey);
        const QString path = dir.filePath(name);
        QVERIFY(encode(drawn, path, jp2));

        QImageReader reader(path);
        QCOMPARE(reader.size(), drawn.size());
        QString problem;
        const QImage read = mrk::NxImageRead::read(reader, &problem);
        QVERIFY2(!read.isNull(), qPrintable(problem + reader.errorString()));
        QCOMPARE(read.size(), drawn.size());
        if (grey)
            QCOMPARE(read.convertToFormat(QImage::Format_Grayscale8), drawn);
        else
            QCOMPARE(read.convertToFormat(QImage::Format_RGB32), drawn);
    }

    void damaged_data()
    {
        QTest::addColumn<int>("keep"); // bytes of a good file kept; -1: garbage after the signature
        QTest::newRow("signature only") << 12;
        QTest::newRow("cut in the header") << 60;
        QTest::newRow("cut in the data") << 600;
        QTest::newRow("garbage after the signature") << -1;
    }

    // A damaged file gives a null image and an error, never a crash.
    void damaged()
    {
        QFETCH(int, keep);
        const QString good = dir.filePath("good.jp2");
        QVERIFY(encode(drawnPage(false), good, true));
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        if (keep < 0) {
            bytes = bytes.left(12);
            for (int i = 0; i < 4000; ++i)
                bytes.append(char((i * 7919) & 0xff));
        } else {
            bytes = bytes.left(keep);
        }
        const QString path = dir.filePath(QString("damaged-%1.jp2").arg(keep));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();

        QImageReader reader(path);
        const QImage read = mrk::NxImageRead::read(reader);
        // A cut in the data may still leave a partial picture; it must not
        // have another size.
        if (!read.isNull())
            QCOMPARE(read.size(), QSize(120, 80));
    }

    // JPEG 2000 and WebP pages are part of a folder.
    void listed()
    {
        for (const char* pattern : {"*.jp2", "*.j2k", "*.webp"})
            QVERIFY2(mrk::NxImageLoader::fileFilters.contains(pattern), pattern);
        QVERIFY(QImageReader::supportedImageFormats().contains("jp2"));
    }
};

QTEST_GUILESS_MAIN(TestJpeg2000)
#include "tst_jpeg2000.moc"
