// The recogniser's module: Tesseract and what it brings (Leptonica, the
// network and archive libraries it links, OpenMP) cost every start of the
// program about as long as building its window, so they are loaded only
// when a page is first read (NxRecogniserModule).

#include "propose/NxRecogniserEngine.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <map>
#include <memory>

#include <omp.h>

namespace mrk {

namespace {

class Recogniser
{
public:
    Recogniser(const std::string& folder, const std::string& language)
    {
        ready = api.Init(folder.c_str(), language.c_str(), tesseract::OEM_DEFAULT) == 0;
        if (!ready)
            return;
        // Its notes ("Estimating resolution ...") are no user's business.
        api.SetVariable("debug_file", "/dev/null");
        api.SetPageSegMode(tesseract::PSM_AUTO);
    }
    ~Recogniser() { api.End(); }

    tesseract::TessBaseAPI api;
    bool ready = false;
};

// One recogniser per language and thread: making one reads its model, a good
// part of a second, and a recogniser is not to be shared between threads.
Recogniser* recogniserFor(const std::string& folder, const std::string& language)
{
    // Tesseract's OpenMP threads wait by spinning: beside other busy
    // processes, or beside each other when pages run side by side, a page
    // takes ten times as long. No parallel region started from this thread
    // gets more threads than itself. The setting belongs to the calling
    // thread, so it is made where the thread takes its recogniser; setting
    // the limit for the whole process (OMP_THREAD_LIMIT) would have to be
    // done before the OpenMP runtime is loaded, that is by running the
    // program again, which cost every start a second loading of its libraries.
    omp_set_max_active_levels(0);
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Recogniser>> recognisers;
    const auto key = std::make_pair(folder, language);
    auto it = recognisers.find(key);
    if (it == recognisers.end())
        it = recognisers.emplace(key, std::make_unique<Recogniser>(folder, language)).first;
    return it->second->ready ? it->second.get() : nullptr;
}

struct Monitor {
    tesseract::ETEXT_DESC desc;
    const std::atomic_bool* cancel = nullptr;
    const std::function<void(int)>* progress = nullptr;
    int reported = -1;
};

bool cancelled(void* data, int)
{
    Monitor* monitor = static_cast<Monitor*>(data);
    if (monitor->progress && *monitor->progress && monitor->desc.progress != monitor->reported) {
        monitor->reported = monitor->desc.progress;
        (*monitor->progress)(monitor->reported);
    }
    return monitor->cancel && monitor->cancel->load();
}

void setPage(tesseract::TessBaseAPI& api, const NxGreyPage& page)
{
    api.SetImage(page.bits, page.width, page.height, 1, page.bytesPerLine);
    api.SetSourceResolution(page.resolution);
}

NxRecognisedBox boxAt(const tesseract::ResultIterator& it, tesseract::PageIteratorLevel level)
{
    NxRecognisedBox box;
    it.BoundingBox(level, &box.left, &box.top, &box.right, &box.bottom);
    return box;
}

class TesseractEngine : public NxRecogniserEngine
{
public:
    Outcome words(const std::string& folder, const std::string& language, const NxGreyPage& page,
                  std::vector<NxRecognisedWord>* words, const std::atomic_bool* cancel,
                  const std::function<void(int)>* progress) override
    {
        words->clear();
        Recogniser* recogniser = recogniserFor(folder, language);
        if (!recogniser)
            return Outcome::NoStart;
        tesseract::TessBaseAPI& api = recogniser->api;
        setPage(api, page);

        Monitor monitor;
        monitor.cancel = cancel;
        monitor.progress = progress;
        monitor.desc.cancel = &cancelled;
        monitor.desc.cancel_this = &monitor;
        const int status = api.Recognize(&monitor.desc);
        if (cancel && cancel->load()) {
            api.Clear();
            return Outcome::Cancelled;
        }
        if (status != 0) {
            api.Clear();
            return Outcome::NoRead;
        }

        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        int line = -1;
        if (it) {
            do {
                if (it->Empty(tesseract::RIL_SYMBOL))
                    continue;
                if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE))
                    ++line;
                if (it->IsAtBeginningOf(tesseract::RIL_WORD) || words->empty()) {
                    NxRecognisedWord word;
                    word.box = boxAt(*it, tesseract::RIL_WORD);
                    word.confidence = it->Confidence(tesseract::RIL_WORD);
                    word.line = std::max(0, line);
                    words->push_back(std::move(word));
                }
                NxRecognisedSymbol symbol;
                symbol.box = boxAt(*it, tesseract::RIL_SYMBOL);
                std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
                if (text)
                    symbol.text = text.get();
                words->back().symbols.push_back(std::move(symbol));
            } while (it->Next(tesseract::RIL_SYMBOL));
        }
        api.Clear();
        return Outcome::Read;
    }

    Outcome text(const std::string& folder, const std::string& language, const NxGreyPage& page,
                 std::string* text) override
    {
        text->clear();
        Recogniser* recogniser = recogniserFor(folder, language);
        if (!recogniser)
            return Outcome::NoStart;
        setPage(recogniser->api, page);
        std::unique_ptr<char[]> read(recogniser->api.GetUTF8Text());
        recogniser->api.Clear();
        if (!read)
            return Outcome::NoRead;
        *text = read.get();
        return Outcome::Read;
    }
};

} // namespace

} // namespace mrk

extern "C" __attribute__((visibility("default"))) mrk::NxRecogniserEngine* glyphmark_recogniser_engine(int version)
{
    static mrk::TesseractEngine engine;
    return version == mrk::recogniserEngineVersion ? &engine : nullptr;
}
