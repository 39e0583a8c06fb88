/*
 * Decodes JPEG 2000 images for Qt's image reader with OpenJPEG. The device is read once into
 * memory by loadData(), which takes size and component count from the header; option() answers
 * from these, and read() parses the same bytes again with a fresh Decoder to get the pixels.
 * OpenJPEG pulls the bytes through the three stream callbacks, and the samples are then brought to
 * 8 bits and packed into a grey, RGB or ARGB picture.
 */
#include "loader/NxJpeg2000Handler.h"

#include "loader/NxLoaderLogging.h"

#include <QImage>
#include <QImageReader>
#include <QIODevice>
#include <QVariant>

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace mrk {

namespace {

// The signatures are compared by explicit length with memcmp, since this one holds zero bytes at
// which a string comparison would stop.
const char jp2Signature[] = "\x00\x00\x00\x0c\x6a\x50\x20\x20\x0d\x0a\x87\x0a";
const char j2kSignature[] = "\xff\x4f\xff\x51";

enum class Kind { None, Jp2, J2k };

Kind kindOf(const QByteArray& start)
{
    if (start.size() >= 12 && std::memcmp(start.constData(), jp2Signature, 12) == 0)
        return Kind::Jp2;
    if (start.size() >= 4 && std::memcmp(start.constData(), j2kSignature, 4) == 0)
        return Kind::J2k;
    return Kind::None;
}

// OpenJPEG reads through callbacks; the file is already in memory.
struct MemoryStream {
    // Borrowed, so the byte array must outlive the stream.
    const QByteArray* data = nullptr;
    OPJ_OFF_T position = 0;
};

// The end of the data is reported as -1 cast to the unsigned type, as OpenJPEG expects, not as 0.
// With 10 bytes, position 8 and count 4, two bytes are copied and the next call reports the end.
OPJ_SIZE_T readBytes(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    const OPJ_OFF_T left = stream->data->size() - stream->position;
    if (left <= 0)
        return OPJ_SIZE_T(-1);
    const OPJ_SIZE_T n = std::min<OPJ_SIZE_T>(count, OPJ_SIZE_T(left));
    std::memcpy(buffer, stream->data->constData() + stream->position, n);
    stream->position += OPJ_OFF_T(n);
    return n;
}

// The target is clamped to the data, so position stays within 0 to size: from 90 of 100, a skip of
// 20 stops at 100 and returns 10.
OPJ_OFF_T skipBytes(OPJ_OFF_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    const OPJ_OFF_T target = std::clamp<OPJ_OFF_T>(stream->position + count, 0, stream->data->size());
    const OPJ_OFF_T skipped = target - stream->position;
    stream->position = target;
    return skipped;
}

// Unlike a skip, a position outside the data is refused and the old one kept. The position just
// past the last byte is allowed.
OPJ_BOOL seekBytes(OPJ_OFF_T position, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    if (position < 0 || position > stream->data->size())
        return OPJ_FALSE;
    stream->position = position;
    return OPJ_TRUE;
}

void quiet(const char*, void*)
{
}

void traceError(const char* message, void*)
{
    qCDebug(lcLoader, "JPEG 2000: %s", message);
}

// Everything one decode holds, freed in the right order whatever happens.
struct Decoder {
    MemoryStream memory;
    opj_stream_t* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_image_t* image = nullptr;

    // readHeader() can stop at any step, so each pointer may still be null. A Decoder must not be
    // copied: both copies would free the same objects.
    ~Decoder()
    {
        if (image)
            opj_image_destroy(image);
        if (codec)
            opj_destroy_codec(codec);
        if (stream)
            opj_stream_destroy(stream);
    }

    // Call this once per Decoder, as a second call would overwrite the pointers without freeing
    // them. data is kept by address and must live as long as the Decoder, because decoding the
    // pixels goes on reading from it.
    bool readHeader(const QByteArray& data)
    {
        const Kind kind = kindOf(data);
        if (kind == Kind::None)
            return false;
        memory.data = &data;
        stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        if (!stream)
            return false;
        // No free function is given: the stream does not own memory, which is a member of this
        // Decoder.
        opj_stream_set_user_data(stream, &memory, nullptr);
        opj_stream_set_user_data_length(stream, OPJ_UINT64(data.size()));
        opj_stream_set_read_function(stream, readBytes);
        opj_stream_set_skip_function(stream, skipBytes);
        opj_stream_set_seek_function(stream, seekBytes);

        codec = opj_create_decompress(kind == Kind::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
        if (!codec)
            return false;
        opj_set_info_handler(codec, quiet, nullptr);
        opj_set_warning_handler(codec, quiet, nullptr);
        opj_set_error_handler(codec, traceError, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        if (!opj_setup_decoder(codec, &parameters))
            return false;
        // size() relies on these checks: it reads the first component and expects a positive
        // extent.
        return opj_read_header(stream, codec, &image) && image && image->numcomps > 0
            && image->x1 > image->x0 && image->y1 > image->y0;
    }

    QSize size() const
    {
        // The first component has the whole image's resolution in every
        // file a scanner writes; subsampled ones are chroma.
        const opj_image_comp_t& c = image->comps[0];
        const OPJ_UINT32 dx = std::max<OPJ_UINT32>(c.dx, 1);
        const OPJ_UINT32 dy = std::max<OPJ_UINT32>(c.dy, 1);
        // Rounded up, so a partly covered sample still counts: an extent of 101 with dx 2 gives
        // 51. The cap on each side below also keeps the result within int.
        const qint64 w = (qint64(image->x1) - image->x0 + dx - 1) / dx;
        const qint64 h = (qint64(image->y1) - image->y0 + dy - 1) / dy;
        if (w <= 0 || h <= 0 || w > 1000000 || h > 1000000)
            return QSize();
        return QSize(int(w), int(h));
    }
};

// A sample scaled to 0-255 whatever its precision and sign.
inline int sample8(const opj_image_comp_t& c, int x, int y)
{
    const OPJ_UINT32 dx = std::max<OPJ_UINT32>(c.dx, 1);
    const OPJ_UINT32 dy = std::max<OPJ_UINT32>(c.dy, 1);
    // Clamped to the last column, as a component can have fewer samples than the picture asks for.
    // With dx 2, x 5 reads column 2.
    const int cx = std::min<int>(int(x / dx), int(c.w) - 1);
    const int cy = std::min<int>(int(y / dy), int(c.h) - 1);
    int v = c.data[qint64(cy) * c.w + cx];
    // Signed samples are moved up by half their range first: at 8 bits, -128 becomes 0. read() has
    // already checked that prec is 1 to 31, which keeps these shifts valid.
    if (c.sgnd)
        v += 1 << (c.prec - 1);
    // Deeper samples drop their low bits (12-bit 4095 >> 4 is 255), while shallower ones are
    // stretched so that their maximum reaches 255: 4-bit 7 becomes 7 * 255 / 15 = 119.
    if (c.prec > 8)
        v >>= (c.prec - 8);
    else if (c.prec < 8)
        v = v * 255 / ((1 << c.prec) - 1);
    return std::clamp(v, 0, 255);
}

// Chroma is centred on 128, so cb = cr = 128 leaves a grey of value y. For y 100, cb 128, cr 228
// the result is 240, 29, 100.
QRgb yccToRgb(int y, int cb, int cr)
{
    cb -= 128;
    cr -= 128;
    const int r = y + int(1.402 * cr);
    const int g = y - int(0.344136 * cb + 0.714136 * cr);
    const int b = y + int(1.772 * cb);
    return qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

} // namespace

bool NxJpeg2000Handler::canRead(QIODevice* device)
{
    // Peeking leaves the device where it was, so loadData() can still read the file from its
    // start.
    return device && kindOf(device->peek(12)) != Kind::None;
}

bool NxJpeg2000Handler::canRead() const
{
    if (!canRead(device()))
        return false;
    setFormat("jp2");
    return true;
}

bool NxJpeg2000Handler::loadData() const
{
    if (loaded)
        return size.isValid();
    // Set before any work, so a failure is remembered too: the device has been consumed and cannot
    // simply be read again.
    loaded = true;
    if (!device())
        return false;
    data = device()->readAll();
    Decoder decoder;
    if (!decoder.readHeader(data))
        return false;
    size = decoder.size();
    components = int(decoder.image->numcomps);
    return size.isValid();
}

bool NxJpeg2000Handler::read(QImage* image)
{
    if (!loadData())
        return false;

    // OpenJPEG holds every component as 32-bit samples beside the picture we
    // make: that, not the picture alone, is what the limit must bound.
    const int limitMb = QImageReader::allocationLimit();
    const qint64 pixels = qint64(size.width()) * size.height();
    // Four bytes per pixel for each component plus four for the picture: 4000 x 5000 with 3
    // components needs 320,000,000 bytes, about 305 MB. A limit of 0 switches the check off.
    const qint64 needed = pixels * 4 * (components + 1);
    if (limitMb > 0 && needed > qint64(limitMb) * 1024 * 1024) {
        qCDebug(lcLoader) << "JPEG 2000 image refused by the allocation limit:" << size << components;
        return false;
    }

    Decoder decoder;
    if (!decoder.readHeader(data))
        return false;
    if (!opj_decode(decoder.codec, decoder.stream, decoder.image)
        || !opj_end_decompress(decoder.codec, decoder.stream))
        return false;
    const opj_image_t* decoded = decoder.image;
    // sample8() divides, shifts and indexes without checks of its own, so each component has to
    // pass here first.
    for (OPJ_UINT32 i = 0; i < decoded->numcomps; ++i) {
        const opj_image_comp_t& c = decoded->comps[i];
        if (!c.data || c.w == 0 || c.h == 0 || c.prec < 1 || c.prec > 31)
            return false;
    }

    const int w = size.width();
    const int h = size.height();
    const int n = int(decoded->numcomps);
    // One component is plain grey, two are grey with alpha.
    if (n < 3) {
        const bool alpha = n == 2;
        QImage out(size, alpha ? QImage::Format_ARGB32 : QImage::Format_Grayscale8);
        if (out.isNull())
            return false;
        for (int y = 0; y < h; ++y) {
            uchar* line = out.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const int grey = sample8(decoded->comps[0], x, y);
                if (alpha)
                    reinterpret_cast<QRgb*>(line)[x] = qRgba(grey, grey, grey, sample8(decoded->comps[1], x, y));
                else
                    line[x] = uchar(grey);
            }
        }
        *image = out;
        return true;
    }

    // The fourth component is taken as alpha and further ones are ignored. Colour is converted
    // only if the file declares sYCC; otherwise the three samples are used as RGB.
    const bool alpha = n >= 4;
    const bool ycc = decoded->color_space == OPJ_CLRSPC_SYCC;
    QImage out(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return false;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = sample8(decoded->comps[0], x, y);
            const int b = sample8(decoded->comps[1], x, y);
            const int c = sample8(decoded->comps[2], x, y);
            QRgb rgb = ycc ? yccToRgb(a, b, c) : qRgb(a, b, c);
            // Both conversions above give an opaque pixel, so it is rebuilt with the alpha sample.
            if (alpha)
                rgb = qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), sample8(decoded->comps[3], x, y));
            line[x] = rgb;
        }
    }
    *image = out;
    return true;
}

bool NxJpeg2000Handler::supportsOption(ImageOption option) const
{
    return option == Size || option == ImageFormat;
}

QVariant NxJpeg2000Handler::option(ImageOption option) const
{
    if (option != Size && option != ImageFormat)
        return QVariant();
    // Peeking at the header must not move the reader: it is read from our
    // copy of the data, which read() uses as well.
    if (!loadData())
        return QVariant();
    if (option == Size)
        return size;
    // These must stay the formats read() creates: NxImageRead::read() works out the peak memory
    // from this answer before decoding.
    if (components >= 4 || components == 2)
        return int(QImage::Format_ARGB32);
    return int(components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
}

} // namespace mrk
