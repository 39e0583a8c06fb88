/*
 * Builds the data layer's exceptions and their long log text. Each derived constructor hands
 * message, line and file down to its base and then overwrites name, so after construction name
 * holds the most derived class and fullMessage() prints it without being overridden.
 */
#include "nxcore/NxException.h"

NxException::NxException(const std::string& msg, int line, const std::string& file)
    : name("NxException"), msg(msg), file(file), line(line)
{
}

NxException::~NxException() = default;

const char* NxException::what() const noexcept
{
    // The pointer belongs to msg, so it dies with the exception or with a change to msg.
    return msg.c_str();
}

std::string NxException::fullMessage() const
{
    return "\n>> " + name + ": " + msg + "\n   in line: " + std::to_string(line) + " in file: " + file
           + "\n\n";
}

NxCastException::NxCastException(const std::string& msg, int line, const std::string& file)
    : NxException(msg, line, file)
{
    name = "NxCastException";
}

NxFileException::NxFileException(const std::string& msg, int line, const std::string& file)
    : NxException(msg, line, file)
{
    name = "NxFileException";
}

NxFileNotFoundException::NxFileNotFoundException(const std::string& msg, int line,
                                                 const std::string& file)
    : NxFileException(msg, line, file)
{
    name = "NxFileNotFoundException";
}

NxFileEmptyException::NxFileEmptyException(const std::string& msg, int line, const std::string& file)
    : NxFileNotFoundException(msg, line, file)
{
    // The base constructors have already set three other names in turn; the last assignment wins.
    name = "NxFileEmptyException";
}

NxXMLException::NxXMLException(const std::string& msg, int line, const std::string& file)
    : NxException(msg, line, file)
{
    name = "NxXMLException";
}
