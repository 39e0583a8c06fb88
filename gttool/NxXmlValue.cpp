#include "gttool/NxXmlValue.h"

namespace NxXmlValue {

bool readTriple(const std::string& text, float& a, float& b, float& c)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    float x = 0;
    float y = 0;
    float z = 0;
    stream >> x;
    stream.ignore(1);
    stream >> y;
    stream.ignore(1);
    stream >> z;
    if (stream.fail())
        return false;
    a = x;
    b = y;
    c = z;
    return true;
}

bool readWord(const std::string& text, std::string& word)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    std::string first;
    if (!(stream >> first))
        return false;
    word = first;
    return true;
}

} // namespace NxXmlValue
