#pragma once

// Shared by the program and the recogniser's module (propose/tesseract), which
// is built apart and loaded on the first use: no Qt here, only what both are
// built with.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace mrk {

// A box of image pixels, edges as Tesseract gives them.
struct NxRecognisedBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct NxRecognisedSymbol {
    NxRecognisedBox box;
    std::string text; // UTF-8
};

// A word as the recogniser reads it, in reading order.
struct NxRecognisedWord {
    NxRecognisedBox box;
    double confidence = 0; // 0 to 100
    int line = 0;          // counted from 0
    std::vector<NxRecognisedSymbol> symbols;
};

// An 8-bit grey page, borrowed for the call.
struct NxGreyPage {
    const unsigned char* bits = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    int resolution = 300; // dots per inch
};

// Tesseract behind a plain interface. Each thread that calls it keeps one
// recogniser per language, made on its first use.
class NxRecogniserEngine
{
public:
    enum class Outcome {
        Read,
        Cancelled,
        NoStart, // the language's model did not load
        NoRead,  // the recogniser failed on the page
    };

    virtual ~NxRecogniserEngine() = default;

    // The page's words with their symbols; progress in percent, from the calling thread.
    virtual Outcome words(const std::string& modelFolder, const std::string& language, const NxGreyPage& page,
                          std::vector<NxRecognisedWord>* words, const std::atomic_bool* cancel,
                          const std::function<void(int)>* progress) = 0;
    // The recogniser's plain reading of the page.
    virtual Outcome text(const std::string& modelFolder, const std::string& language, const NxGreyPage& page,
                         std::string* text) = 0;
};

// Raised whenever the interface above changes: a module of another version is refused.
inline constexpr int recogniserEngineVersion = 1;

// The module's one exported function, glyphmark_recogniser_engine: its
// engine, or null for another version.
using NxRecogniserEntry = NxRecogniserEngine* (*)(int version);
inline constexpr const char* recogniserEntryName = "glyphmark_recogniser_engine";

} // namespace mrk
