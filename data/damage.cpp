/*
 * Keeps one process-wide record of damaged files behind a mutex; taking the list empties it but
 * leaves the seen paths, so a file is reported once.
 */
#include "data/damage.h"

#include <mutex>
#include <set>

namespace cv1::data {

namespace {

struct Noted {
    std::mutex mutex;
    std::set<std::string> seen;
    DamagedFiles waiting;
};

Noted& noted()
{
    static Noted n;
    return n;
}

} // namespace

void note_damaged_file(const std::string& path, const std::string& why)
{
    Noted& n = noted();
    std::lock_guard<std::mutex> lock(n.mutex);
    if (n.seen.count(path)) return;
    if (n.seen.size() >= damaged_files_max) {
        ++n.waiting.more;
        return;
    }
    n.seen.insert(path);
    n.waiting.files.push_back({path, why});
}

DamagedFiles take_damaged_files()
{
    Noted& n = noted();
    std::lock_guard<std::mutex> lock(n.mutex);
    DamagedFiles out = std::move(n.waiting);
    // The move merely copies the plain counter, so without this reset the old count would be
    // reported again at the next take.
    n.waiting = {};
    return out;
}

void forget_damaged_files()
{
    Noted& n = noted();
    std::lock_guard<std::mutex> lock(n.mutex);
    n.seen.clear();
    n.waiting = {};
}

} // namespace cv1::data
