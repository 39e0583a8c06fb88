#pragma once

#include <QString>

#include <functional>

namespace mrk {

// For tests: the loader's workers report each piece of work to the hook
// just before they start it, in their own thread, with the file's absolute
// path: "decode" an image, "read" a ground-truth file, "write" one, "list" a
// folder. The hook may block to make the work slow.
class NxWorkHook
{
public:
    using Hook = std::function<void(const QString& work, const QString& path)>;
    // An empty hook removes it.
    static void set(Hook hook);
    // Runs the hook, if any (any thread).
    static void run(const QString& work, const QString& path);
};

} // namespace mrk
