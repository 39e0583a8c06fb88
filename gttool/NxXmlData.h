#pragma once

#include "gttool/NxAttributeMap.h"

#include <string>
#include <vector>

// Base of every record that can be stored in a ground-truth file. Records do
// not touch XML themselves: the reader offers them one element at a time
// (fromAttributeMap) and the writer asks them for one element at a time
// (nextElement).
class NxXmlData
{
public:
    NxXmlData();
    virtual ~NxXmlData();

    NxXmlData(const NxXmlData&) = default;
    NxXmlData& operator=(const NxXmlData&) = default;
    NxXmlData(NxXmlData&&) noexcept = default;
    NxXmlData& operator=(NxXmlData&&) noexcept = default;

    // Prints the two file names to stdout; records of the same image are equal.
    virtual bool equals(const NxXmlData& other) const;
    virtual bool equals(const std::string& name) const;
    virtual bool isEmpty() const;

    // Takes in one element. Returns the record that receives the element's
    // children; descend tells the reader whether to offer them at all.
    virtual NxXmlData* fromAttributeMap(const std::string& name, const NxAttributeMap& attrs, bool& descend);
    // Told before the children of an element are offered: count of them
    // are named like this record's tag. Only a hint, for room.
    virtual void expectChildren(size_t count) { (void)count; }

    // Hands out the next element: its name and attributes, level 1 when the
    // following steps are its content and -1 when it closes the open element.
    // A returned child record is written in place.
    virtual NxXmlData* nextElement(std::string& name, NxAttributeMap& attrs, int& level);

    // The attributes of the page element this record belongs under.
    virtual void getPageAttributes(std::string& name, NxAttributeMap& attrs) const;
    virtual std::string getTag() const;
    virtual void resetIterator();
    virtual std::string toString() const;

    std::string getFilename() const { return filename; }
    void setFilename(const std::string& name) { filename = name; }
    int getImageWidth() const { return imageWidth; }
    void setImageWidth(int width) { imageWidth = width; }
    int getImageHeight() const { return imageHeight; }
    void setImageHeight(int height) { imageHeight = height; }

    // Values this record refused while it was read (coordinates that are not
    // numbers or lie far beyond any page), each with what was left out
    // because of it; empty for a record read without trouble.
    const std::vector<std::string>& readProblems() const { return problems; }

protected:
    // Keeps a reading problem for readProblems(); a damaged file may hold
    // millions, and a handful says enough.
    void addProblem(const std::string& problem)
    {
        if (problems.size() < 20)
            problems.push_back(problem);
    }

    std::string tag;               // element name of the record kind
    std::string filename;          // image file name, without folder
    int imageWidth = 0;            // pixels
    int imageHeight = 0;           // pixels
    int iterState = 0;             // step of nextElement
    std::vector<int> counterStack; // element counters while writing, point-list progress while reading
    int childTotal = 0;            // elements expected at the current level of nextElement
    std::vector<std::string> problems; // see readProblems()
};
