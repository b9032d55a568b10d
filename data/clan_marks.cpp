/*
 * Reads up to three mark archives into memory and hands out their pictures by row and number.
 * Loading reads each archive's directory and keeps the packed bytes; a picture is unpacked and
 * decoded when first asked for, then shared with later callers. One mutex guards the archives,
 * rows and cached pictures, so a load and a lookup never overlap.
 */
#include "data/clan_marks.h"

#include "data/game_data.h"
#include "eng/log.h"
#include "eng/texture_image.h"

namespace cv1::data {

void ClanMarks::load(GameData& data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    names_.clear();
    files_.clear();
    for (auto& row : rows_)
        row.clear();

    const int clan = static_cast<int>(LibraryId::clan);
    std::vector<ListedEntry> listed = data.list(clan, "", ".dfz");
    if (listed.size() > clan_mark_rows)
        eng::log_message(2, "CV: clan marks: %zu mark files, only the first %d are read",
                         listed.size(), clan_mark_rows);
    // The row follows the place in the listing, not the count of archives read. If the second of
    // three archives cannot be read, row 1 stays empty and the third still fills row 2, with file
    // index 1.
    for (size_t row = 0; row < listed.size() && row < clan_mark_rows; ++row) {
        const std::string& key = listed[row].key;
        auto bytes = data.read(clan, listed[row].id);
        if (!bytes) {
            eng::log_message(2, "CV: %s: %s", key.c_str(), status_text(Status::unreadable_file));
            continue;
        }
        std::vector<ZipEntry> entries;
        Status status = read_zip_directory(bytes->data(), bytes->size(), entries);
        if (status != Status::ok) {
            eng::log_message(2, "CV: %s: %s", key.c_str(), status_text(status));
            continue;
        }
        const auto file = static_cast<uint32_t>(files_.size());
        for (ZipEntry& e : entries) {
            // Folder entries take no number: "a/", "a/x", "a/y" give pictures 1 and 2.
            if (e.name.empty() || e.name.back() == '/') continue;
            Picture p;
            p.file = file;
            p.entry = std::move(e);
            rows_[row].push_back(std::move(p));
        }
        names_.push_back(key);
        files_.push_back(std::move(*bytes));
    }
    eng::log_message(1, "CV: clan marks: %zu backgrounds, %zu frames, %zu symbols", rows_[0].size(),
                     rows_[1].size(), rows_[2].size());
}

int ClanMarks::count(int row) const
{
    if (row < 0 || row >= clan_mark_rows) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(rows_[row].size());
}

std::shared_ptr<const eng::Image> ClanMarks::picture(int mark, int variant) const
{
    if (mark < 0 || mark >= clan_mark_rows || variant < 1) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& row = rows_[mark];
    // Numbers start at 1: with 4 pictures, variant 4 reads index 3 and variant 5 gives null.
    if (static_cast<size_t>(variant) > row.size()) return nullptr;
    const Picture& p = row[static_cast<size_t>(variant) - 1];
    if (p.tried) return p.decoded;
    // Marked before the work starts, so a picture that fails is logged once and gives null until
    // the next load, without being unpacked again.
    p.tried = true;

    const std::vector<uint8_t>& file = files_[p.file];
    std::vector<uint8_t> bytes;
    Status status =
        unpack_zip_entry(file.data(), file.size(), p.entry, bytes, clan_mark_max_picture_bytes);
    if (status != Status::ok) {
        eng::log_message(2, "CV: %s: %s: %s", names_[p.file].c_str(), p.entry.name.c_str(),
                         status_text(status));
        return nullptr;
    }
    auto image = std::make_shared<eng::Image>();
    std::string error;
    if (!eng::load_texture_image(bytes.data(), bytes.size(), *image, &error)) {
        eng::log_message(2, "CV: %s: %s: %s", names_[p.file].c_str(), p.entry.name.c_str(),
                         error.c_str());
        return nullptr;
    }
    p.decoded = std::move(image);
    return p.decoded;
}

} // namespace cv1::data
