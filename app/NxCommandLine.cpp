/*
 * Splits the arguments at the first "--" into those for Qt and plain file names, then picks the
 * image to open from the two lists.
 */
#include "app/NxCommandLine.h"

#include "nxcore/NxRawName.h"

#include <cstring>

namespace mrk {

NxCommandLine::NxCommandLine(int argc, char** argv)
{
    bool dashes = false;
    for (int i = 0; i < argc; ++i) {
        if (!argv[i])
            break;
        if (dashes)
            files.emplace_back(argv[i]);
        else if (i > 0 && std::strcmp(argv[i], "--") == 0)
            dashes = true;
        else
            qt.push_back(argv[i]);
    }
    // Counted before the closing null is added, as argc does not include it.
    qtCount = int(qt.size());
    qt.push_back(nullptr);
}

QByteArray NxCommandLine::imageBytes() const
{
    if (qtCount > 1 && qt[1])
        return QByteArray(qt[1]);
    if (!files.empty())
        return files.front();
    return QByteArray();
}

QString NxCommandLine::imagePath() const
{
    return NxRawName::decode(imageBytes());
}

} // namespace mrk
