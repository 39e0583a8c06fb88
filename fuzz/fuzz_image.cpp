// Page images through the program's own image paths: the file is written
// under an odd name, decoded the way the loader's workers decode it (the raw
// name, the header check against the allocation limit and the read-ahead
// bound, the JPEG 2000 handler), and a decoded page is turned and written
// back the way a rotation writes it.
//
// Qt's decoders are not built for the fuzzer, so plain bytes would teach it
// little: the first bytes of an input choose what is made of the rest.
//   byte 0  what the file is: the bytes as they are, or a PNG, a multi-page
//           TIFF, a JPEG 2000 code stream or file, or a PNM whose header
//           fields (size, depth, channels, pages) come from the input
//   byte 1  the file's name: its stem (plain, spaces and umlauts, bytes
//           that are not UTF-8, near the name limit, a leading dash) and
//           whether its suffix names the file's type
//   byte 2  the limits: the allocation limit and the read-ahead bound
//   byte 3  the turn, the 16-bit copy, and where it is written (the file,
//           a link to it, or "Save as" under a name without a suffix)
//
// What must hold: a decoded image fits the limit and is the size its header
// gave, a refused or unreadable one says why, and a written turn reads back
// as the turned picture (pixel for pixel in PNG) without ever writing
// through a link.

#include "FuzzSupport.h"

#include "loader/NxImageDecode.h"
#include "loader/NxImageRead.h"
#include "loader/NxImageSaver.h"
#include "loader/NxImageTypes.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTransform>

#include <openjpeg.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

QTemporaryDir* workDir = nullptr;

using fuzz::Input;

// count bytes of pixels: the input's rest repeated, so that a small input
// still fills a whole picture.
QByteArray pixels(const QByteArray& rest, qint64 count)
{
    QByteArray out;
    out.resize(qsizetype(count));
    for (qint64 i = 0; i < count; ++i)
        out[qsizetype(i)] = rest.isEmpty() ? char(i * 37) : rest[qsizetype(i % rest.size())];
    return out;
}

// A made file's pixels are written out only up to this; a header may claim
// far more (a bomb, or a file cut off).
const qint64 maxPixelBytes = 256 * 1024;

// Sizes of made files: mostly small, now and then beyond any limit.
uint32_t dimension(Input& in)
{
    const uint8_t kind = in.byte();
    const uint32_t n = in.number(2);
    switch (kind % 8) {
    case 0: return 0;
    case 1: return 100000 + n;
    case 2: return 23000;
    case 3: return 1 + n;
    default: return 1 + n % 64;
    }
}

// --------------------------------------------------------------------- PNG

uint32_t crc32(const QByteArray& bytes)
{
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    uint32_t c = 0xffffffffu;
    for (char b : bytes)
        c = table[(c ^ uint8_t(b)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void put32(QByteArray& out, uint32_t v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void pngChunk(QByteArray& out, const char* type, const QByteArray& body)
{
    put32(out, uint32_t(body.size()));
    const QByteArray typed = QByteArray(type, 4) + body;
    out.append(typed);
    put32(out, crc32(typed));
}

QByteArray makePng(Input& in)
{
    const uint32_t w = dimension(in);
    const uint32_t h = dimension(in);
    static const int depths[] = {1, 2, 4, 8, 16};
    static const int colours[] = {0, 2, 3, 4, 6};
    const int depth = depths[in.byte() % 5];
    const int colour = colours[in.byte() % 5];
    const uint8_t flags = in.byte();
    const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    put32(header, w);
    put32(header, h);
    header.append(char(depth)).append(char(colour)).append('\0').append('\0').append(char(flags & 1));
    pngChunk(png, "IHDR", header);
    const QByteArray rest = in.rest();
    if (colour == 3 || (flags & 2))
        pngChunk(png, "PLTE", pixels(rest, 3 * (1 + (flags >> 2) % 256)));
    if (flags & 4)
        pngChunk(png, "tRNS", pixels(rest, colour == 0 ? 2 : colour == 2 ? 6 : 1 + flags % 16));
    // Each row starts with its filter byte.
    const qint64 rowBytes = (qint64(w) * depth * channels + 7) / 8 + 1;
    const qint64 all = rowBytes * h;
    QByteArray raw = pixels(rest, std::min(all, maxPixelBytes));
    for (qint64 row = 0; row * rowBytes < raw.size(); ++row)
        raw[qsizetype(row * rowBytes)] = char(uint8_t(raw[qsizetype(row * rowBytes)]) % 5);
    // qCompress puts the length in front of the zlib stream.
    pngChunk(png, "IDAT", qCompress(raw).mid(4));
    if (!(flags & 8))
        pngChunk(png, "IEND", QByteArray());
    return png;
}

// -------------------------------------------------------------------- TIFF

void put16le(QByteArray& out, uint32_t v)
{
    out.append(char(v)).append(char(v >> 8));
}

void put32le(QByteArray& out, uint32_t v)
{
    put16le(out, v & 0xffff);
    put16le(out, v >> 16);
}

// One to three pages, each of its own size, depth and channels; a later
// page may be far larger than the first.
QByteArray makeTiff(Input& in)
{
    struct Page {
        uint32_t w, h;
        int bits, samples, photometric;
    };
    std::vector<Page> pages(static_cast<size_t>(1 + in.byte() % 3));
    static const int bitChoices[] = {1, 8, 16, 4};
    for (Page& p : pages) {
        p.w = dimension(in);
        p.h = dimension(in);
        const uint8_t kind = in.byte();
        p.bits = bitChoices[kind % 4];
        p.samples = (kind >> 2) % 3 == 0 ? 1 : (kind >> 2) % 3 == 1 ? 3 : 4;
        p.photometric = p.samples == 1 ? (kind >> 4) % 2 : 2;
    }
    const QByteArray rest = in.rest();

    QByteArray tiff("II*\0", 4);
    put32le(tiff, 8);
    for (size_t k = 0; k < pages.size(); ++k) {
        const Page& p = pages[k];
        const int entries = p.samples == 4 ? 11 : 10;
        const uint32_t ifdAt = uint32_t(tiff.size());
        const uint32_t bitsAt = ifdAt + 2 + 12 * entries + 4;
        const uint32_t dataAt = bitsAt + 8;
        const qint64 stripBytes = (qint64(p.w) * p.bits * p.samples + 7) / 8 * p.h;
        const QByteArray strip = pixels(rest, std::min(stripBytes, maxPixelBytes));
        const uint32_t nextAt = k + 1 < pages.size() ? uint32_t(dataAt + strip.size()) : 0;
        auto entry = [&tiff](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
            put16le(tiff, tag);
            put16le(tiff, type);
            put32le(tiff, count);
            if (type == 3 && count == 1) {
                put16le(tiff, value);
                put16le(tiff, 0);
            } else {
                put32le(tiff, value);
            }
        };
        put16le(tiff, uint32_t(entries));
        entry(256, 4, 1, p.w);
        entry(257, 4, 1, p.h);
        entry(258, 3, uint32_t(p.samples), p.samples == 1 ? uint32_t(p.bits) : bitsAt);
        entry(259, 3, 1, 1);
        entry(262, 3, 1, uint32_t(p.photometric));
        entry(273, 4, 1, dataAt);
        entry(277, 3, 1, uint32_t(p.samples));
        entry(278, 4, 1, p.h);
        entry(279, 4, 1, uint32_t(std::min<qint64>(stripBytes, 0xffffffffLL)));
        entry(284, 3, 1, 1);
        if (p.samples == 4)
            entry(338, 3, 1, 2);
        put32le(tiff, nextAt);
        for (int s = 0; s < 4; ++s)
            put16le(tiff, uint32_t(p.bits));
        tiff.append(strip);
    }
    return tiff;
}

// --------------------------------------------------------------- JPEG 2000

OPJ_SIZE_T writeBytes(void* buffer, OPJ_SIZE_T count, void* user)
{
    static_cast<QByteArray*>(user)->append(static_cast<const char*>(buffer), qsizetype(count));
    return count;
}

OPJ_OFF_T skipWritten(OPJ_OFF_T count, void* user)
{
    auto* out = static_cast<QByteArray*>(user);
    out->append(QByteArray(qsizetype(count), '\0'));
    return count;
}

OPJ_BOOL seekWritten(OPJ_OFF_T, void*)
{
    return OPJ_FALSE;
}

void quiet(const char*, void*)
{
}

// A small picture encoded by OpenJPEG: one to four components of any
// precision and sign, chroma maybe subsampled, as a J2K code stream or a
// JP2 file; then maybe damaged or cut off, so that the handler meets both
// what it decodes and what it must refuse.
QByteArray makeJpeg2000(Input& in)
{
    const uint8_t kind = in.byte();
    const int w = 1 + in.byte() % 48;
    const int h = 1 + in.byte() % 48;
    const int n = 1 + in.byte() % 4;
    const int precision = 1 + in.byte() % 16;
    const bool sgnd = kind & 2;
    const bool subsampled = (kind & 4) && n >= 3;
    const OPJ_COLOR_SPACE space = n < 3 ? OPJ_CLRSPC_GRAY : (kind & 8) ? OPJ_CLRSPC_SYCC : OPJ_CLRSPC_SRGB;
    const uint8_t damage = in.byte();
    const uint32_t damageAt = in.number(2);
    const QByteArray rest = in.rest();

    std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        opj_image_cmptparm_t& p = parameters[size_t(c)];
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = (subsampled && (c == 1 || c == 2)) ? 2 : 1;
        p.w = OPJ_UINT32((w + int(p.dx) - 1) / int(p.dx));
        p.h = OPJ_UINT32((h + int(p.dy) - 1) / int(p.dy));
        p.prec = OPJ_UINT32(precision);
        p.sgnd = sgnd;
    }
    opj_image_t* image = opj_image_create(OPJ_UINT32(n), parameters.data(), space);
    if (!image)
        return QByteArray();
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(w);
    image->y1 = OPJ_UINT32(h);
    qint64 k = 0;
    for (int c = 0; c < n; ++c) {
        opj_image_comp_t& comp = image->comps[c];
        const qint64 range = qint64(1) << precision;
        for (OPJ_UINT32 i = 0; i < comp.w * comp.h; ++i, ++k) {
            const int v = rest.isEmpty() ? int(k * 31) : (uint8_t(rest[qsizetype(k % rest.size())]) << 8)
                                                             | uint8_t(rest[qsizetype((k * 7 + 1) % rest.size())]);
            qint64 s = v % range;
            if (sgnd)
                s -= range / 2;
            comp.data[i] = OPJ_INT32(s);
        }
    }

    QByteArray out;
    opj_cparameters_t setup;
    opj_set_default_encoder_parameters(&setup);
    setup.tcp_numlayers = 1;
    setup.tcp_rates[0] = 0;
    setup.cp_disto_alloc = 1;
    setup.numresolution = 1;
    while (setup.numresolution < 4 && (1 << setup.numresolution) <= std::min(w, h) / 2)
        ++setup.numresolution;
    opj_codec_t* codec = opj_create_compress((kind & 1) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    bool ok = codec && stream;
    if (ok) {
        opj_set_info_handler(codec, quiet, nullptr);
        opj_set_warning_handler(codec, quiet, nullptr);
        opj_set_error_handler(codec, quiet, nullptr);
        opj_stream_set_user_data(stream, &out, nullptr);
        opj_stream_set_write_function(stream, writeBytes);
        opj_stream_set_skip_function(stream, skipWritten);
        opj_stream_set_seek_function(stream, seekWritten);
        ok = opj_setup_encoder(codec, &setup, image) && opj_start_compress(codec, image, stream)
            && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    }
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        out.clear();

    // A JP2 file whose header lies, or a code stream cut short or damaged.
    if (!out.isEmpty()) {
        const qsizetype at = qsizetype(damageAt % uint32_t(out.size()));
        switch (damage % 4) {
        case 1: out.truncate(std::max<qsizetype>(at, 4)); break;
        case 2: out[at] = char(out[at] ^ char(damage | 1)); break;
        default: break;
        }
    }
    return out;
}

// --------------------------------------------------------------------- PNM

QByteArray makePnm(Input& in)
{
    const uint8_t kind = in.byte();
    const uint32_t w = dimension(in);
    const uint32_t h = dimension(in);
    const uint32_t maxval = 1 + in.number(2);
    const char type = "456"[kind % 3];
    QByteArray pnm = QByteArray("P") + type + "\n" + QByteArray::number(w) + " " + QByteArray::number(h) + "\n";
    qint64 bytes = (qint64(w) + 7) / 8 * h;
    if (type != '4') {
        pnm += QByteArray::number(maxval) + "\n";
        bytes = qint64(w) * h * (type == '6' ? 3 : 1) * (maxval > 255 ? 2 : 1);
    }
    return pnm + pixels(in.rest(), std::min(bytes, maxPixelBytes));
}

// ------------------------------------------------------------------- names

struct Made {
    QByteArray bytes;
    const char* suffix;
};

Made makeFile(Input& in, const uint8_t* data, size_t size, uint8_t shape)
{
    switch (shape % 8) {
    case 1: return {makePng(in), ".png"};
    case 2: return {makeTiff(in), ".tif"};
    case 3: {
        Made m{makeJpeg2000(in), ".j2k"};
        if (m.bytes.startsWith(QByteArray("\0\0\0\x0cjP", 6)))
            m.suffix = ".jp2";
        return m;
    }
    case 4: return {makePnm(in), ".pgm"};
    default:
        // The input's bytes after the choices, as they are.
        return {size > 4 ? QByteArray(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4)) : QByteArray(),
                ".png"};
    }
}

// The file name's bytes, as a folder may hold them.
QByteArray stem(uint8_t choice)
{
    switch (choice % 8) {
    case 1: return "Seite 7 \xc3\xbc\xc3\x9f";
    case 2: return "scan-\xe9t\xe9-\xff";             // Latin-1, not UTF-8
    case 3: return QByteArray(200, 'a') + "\xc3";     // near the limit, cut in a character
    case 4: return "-page";
    case 5: return "two\nlines";
    case 6: return "--";
    default: return "page";
    }
}

const char* const otherSuffixes[] = {"", ".PNG", ".jpg", ".tiff", ".bmp", ".ppm", ".xyz", ".webp"};

bool writeRaw(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(mrk::NxRawName::encode(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    ::close(fd);
    return ok;
}

QByteArray readRaw(const QString& path)
{
    std::unique_ptr<QFile> file = mrk::NxRawFile::openForReading(path);
    return file ? file->readAll() : QByteArray();
}

// The header's view of a file, before anything is decoded.
struct Header {
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
};

Header headerOf(const QString& path)
{
    std::unique_ptr<QFile> file = mrk::NxRawFile::openForReading(path);
    Header header;
    if (!file)
        return header;
    QImageReader reader(file.get());
    header.size = reader.size();
    header.format = reader.imageFormat();
    return header;
}

// ---------------------------------------------------------------- rotation

void checkTurn(const QImage& page, uint8_t choice, const QString& path, const QString& folder)
{
    static const double angles[] = {90, 180, 270, -90, 45, 1.5, 0, 90};
    QImage turned = page.transformed(QTransform().rotate(angles[choice % 8]), Qt::FastTransformation);
    // The 16-bit copies a scan may come as.
    if (choice & 0x08)
        turned = turned.convertToFormat(turned.hasAlphaChannel() ? QImage::Format_RGBA64 : QImage::Format_Grayscale16);
    FUZZ_REQUIRE(!turned.isNull());

    mrk::NxImageSaver saver;
    QString target = path;
    QByteArray linkedBefore;
    const int where = (choice >> 4) % 3;
    if (where == 1) {
        // A link to the page: the link is replaced, the page it points to stays.
        target = folder + "/link" + (QFileInfo(path).suffix().isEmpty() ? QString() : "." + QFileInfo(path).suffix());
        linkedBefore = readRaw(path);
        FUZZ_REQUIRE(::symlink(mrk::NxRawName::encode(path).constData(), mrk::NxRawName::encode(target).constData()) == 0);
    }
    bool written = false;
    if (where == 2) {
        const QString filter = mrk::NxImageTypes::saveFilters[(choice >> 6) % mrk::NxImageTypes::saveFilters.size()];
        QString error;
        QFileInfo without(folder + "/saved as");
        target = saver.saveAs(turned, without, filter, &error);
        written = !target.isEmpty();
        FUZZ_REQUIRE(written || !error.isEmpty());
        if (written)
            FUZZ_REQUIRE(filter.contains("*." + QFileInfo(target).suffix()));
    } else {
        written = saver.write(turned, target);
    }
    const QByteArray format = QFileInfo(target).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        FUZZ_REQUIRE(!written);
    if (where == 1) {
        FUZZ_REQUIRE(readRaw(path) == linkedBefore);
        if (written)
            FUZZ_REQUIRE(!mrk::NxRawFile::info(target).symLink);
    }
    if (!written)
        return;
    FUZZ_REQUIRE(saver.isOwnWrite(target));

    const mrk::NxImageDecode::Result back = mrk::NxImageDecode::decode(target, -1);
    // XBM and XPM keep fewer colours; every type keeps the size.
    if (back.image.isNull())
        std::fprintf(stderr, "%s (%s) written as %dx%d format %d, not read back: %s\n", qPrintable(target), format.constData(),
                     turned.width(), turned.height(), int(turned.format()), qPrintable(back.error));
    FUZZ_REQUIRE(!back.image.isNull());
    FUZZ_REQUIRE(back.image.size() == turned.size());
    if (format == "png")
        FUZZ_REQUIRE(back.image.convertToFormat(QImage::Format_ARGB32)
                     == turned.convertToFormat(QImage::Format_ARGB32));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Memory-backed where there is such a folder: the atomic writes sync.
    const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    workDir = new QTemporaryDir(base + "/glyphmark-fuzz-image-XXXXXX");
    // Its files are in memory: gone with the process, not left behind.
    std::atexit([] { delete workDir; });
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const uint8_t shape = in.byte();
    const uint8_t naming = in.byte();
    const uint8_t limits = in.byte();
    const uint8_t turn = in.byte();

    QDir(workDir->path()).removeRecursively();
    QDir().mkpath(workDir->path());
    const QString folder = workDir->path();

    const Made made = makeFile(in, data, size, shape);
    const QByteArray suffix = (naming & 0x08) ? QByteArray(otherSuffixes[(naming >> 4) % 8]) : QByteArray(made.suffix);
    const QString path = folder + "/" + mrk::NxRawName::decode(stem(naming) + suffix);
    FUZZ_REQUIRE(writeRaw(path, made.bytes));
    (void)mrk::NxImageTypes::isImageName(QFileInfo(path).fileName());

    // Lower than the program's limit so that the fuzzer's memory ceiling is
    // not reached by images the limit lets through.
    static const int limitsMb[] = {64, 16, 4, 1};
    const int limitMb = limitsMb[limits % 4];
    QImageReader::setAllocationLimit(limitMb);
    static const qint64 bounds[] = {-1, -1, 1 << 20, 4096};
    const qint64 maxBytes = bounds[(limits >> 2) % 4];

    const Header header = headerOf(path);
    const mrk::NxImageDecode::Result decoded = mrk::NxImageDecode::decode(path, maxBytes);
    FUZZ_REQUIRE(decoded.before == decoded.after || decoded.skipped);
    if (decoded.skipped) {
        FUZZ_REQUIRE(maxBytes >= 0 && header.size.isValid());
        return 0;
    }
    if (decoded.image.isNull()) {
        FUZZ_REQUIRE(!decoded.error.isEmpty());
        FUZZ_REQUIRE(!mrk::NxImageRead::problemWith(path, decoded.error).isEmpty());
        FUZZ_REQUIRE(mrk::NxImageRead::failureNote(mrk::NxRawName::display(QFileInfo(path).fileName()), decoded.error)
                         .contains("could not load"));
        return 0;
    }
    FUZZ_REQUIRE(decoded.error.isEmpty());
    const QImage& page = decoded.image;
    const qint64 limit = qint64(limitMb) * 1024 * 1024;
    FUZZ_REQUIRE(mrk::NxImageRead::decodedBytes(page.size(), page.format()) <= limit);
    if (header.size.isValid()) {
        // The limit was asked with the header's size and format: the image
        // decoded must be that size and take no more than was counted.
        FUZZ_REQUIRE(page.size() == header.size);
        FUZZ_REQUIRE(mrk::NxImageRead::decodedBytes(page.size(), page.format())
                     <= mrk::NxImageRead::peakBytes(header.size, header.format));
    }

    // Turning a large page only costs the fuzzer time
    // (a turn by a small angle makes a long narrow page far larger).
    if (page.width() <= 256 && page.height() <= 256)
        checkTurn(page, turn, path, folder);
    return 0;
}
