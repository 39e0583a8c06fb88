#pragma once

#include <exception>
#include <string>

// Failures of the data layer. Each exception remembers where it was raised so
// that a log shows the origin even when the handler is far away; what() is the
// message alone because that is what ends up in message boxes.
class NxException : public std::exception
{
public:
    NxException(const std::string& msg, int line, const std::string& file);
    ~NxException() override;

    const char* what() const noexcept override;
    // The long form for logs: name, message, source line and file.
    virtual std::string fullMessage() const;

    std::string name;  // class name of the most derived exception
    std::string msg;
    std::string file;  // source file that raised the exception
    int line = 0;      // source line that raised the exception
};

// A value that could not be turned into text.
class NxCastException : public NxException
{
public:
    NxCastException(const std::string& msg, int line, const std::string& file);
};

// Base of the file exceptions; never raised by itself.
class NxFileException : public NxException
{
public:
    NxFileException(const std::string& msg, int line, const std::string& file);
};

// A file that cannot be opened.
class NxFileNotFoundException : public NxFileException
{
public:
    NxFileNotFoundException(const std::string& msg, int line, const std::string& file);
};

// No path or no file name given. Derives from the not-found exception so that
// a handler for missing files also sees this one.
class NxFileEmptyException : public NxFileNotFoundException
{
public:
    NxFileEmptyException(const std::string& msg, int line, const std::string& file);
};

// XML that cannot be parsed or written.
class NxXMLException : public NxException
{
public:
    NxXMLException(const std::string& msg, int line, const std::string& file);
};
