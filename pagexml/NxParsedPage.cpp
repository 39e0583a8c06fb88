/*
 * Holds at most one parsed PAGE file per thread, from put until it is taken, replaced or the
 * thread's last Keep ends.
 */
#include "pagexml/NxParsedPage.h"

namespace mrk {

namespace {

struct Slot {
    int keeps = 0;
    std::unique_ptr<NxParsedPage> parsed;
};

Slot& slot()
{
    thread_local Slot s;
    return s;
}

} // namespace

NxParsedPages::Keep::Keep()
{
    ++slot().keeps;
}

NxParsedPages::Keep::~Keep()
{
    Slot& s = slot();
    // Keeps may nest; an inner one ending leaves the parse alone.
    if (--s.keeps == 0)
        s.parsed.reset();
}

bool NxParsedPages::keeping()
{
    return slot().keeps > 0;
}

void NxParsedPages::put(std::unique_ptr<NxParsedPage> parsed)
{
    Slot& s = slot();
    if (s.keeps > 0)
        s.parsed = std::move(parsed);
}

std::unique_ptr<NxParsedPage> NxParsedPages::take(const QString& path, const QByteArray& bytes)
{
    Slot& s = slot();
    // A mismatch leaves the kept parse in its slot.
    if (!s.parsed || s.parsed->path != path || s.parsed->bytes != bytes)
        return nullptr;
    return std::move(s.parsed);
}

} // namespace mrk
