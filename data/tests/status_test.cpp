// Other subsystems print these texts after a file's name, and store the
// numbers, so both are fixed.
#include "data/status.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using cv1::data::Status;

TEST(Status, CodesKeepTheirNumbersAndTexts)
{
    struct Case {
        Status status;
        int number;
        const char* text;
    };
    // The rows run from 0 to 23 without a gap, in the order of the numbers. A new status belongs
    // at the end, because one placed in between would shift the numbers already stored elsewhere.
    const Case cases[] = {
        {Status::ok, 0, "ok"},
        {Status::short_read, 1, "short read"},
        {Status::bad_magic, 2, "bad magic"},
        {Status::header_out_of_range, 3, "header out of range"},
        {Status::unknown_library, 4, "unknown library"},
        {Status::unsupported_format_version, 5, "unsupported format version"},
        {Status::too_many_entries, 6, "too many entries"},
        {Status::archive_too_large, 7, "archive too large"},
        {Status::entry_not_found, 8, "entry not found"},
        {Status::unreadable_file, 9, "unreadable file"},
        {Status::index_outside_vertex_buffer, 10, "index outside vertex buffer"},
        {Status::index_outside_index_buffer, 11, "index outside index buffer"},
        {Status::malformed_record, 12, "malformed record"},
        {Status::unknown_node, 13, "unknown node"},
        {Status::missing_skeleton, 14, "missing skeleton"},
        {Status::missing_motion, 15, "missing motion"},
        {Status::bone_count_out_of_range, 16, "bone count out of range"},
        {Status::unpacking_failed, 17, "unpacking failed"},
        {Status::name_too_long, 18, "name too long"},
        {Status::empty_file, 19, "empty file"},
        {Status::parse_error, 20, "parse error"},
        {Status::duplicate_name, 21, "duplicate name"},
        {Status::not_supported_yet, 22, "not supported yet"},
        {Status::internal_error, 23, "internal error"},
    };
    // Ties the table to status_count, so a status that is added without a row here fails the test
    // at once and can't go unchecked.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(cv1::data::status_count));
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.status), c.number);
        EXPECT_EQ(std::string(cv1::data::status_text(c.status)), c.text);
    }
}

TEST(Status, EveryCodeHasItsOwnTextAndOtherNumbersHaveNone)
{
    // A set keeps equal texts once. If two codes shared a text, it would end up with fewer entries
    // than there are codes.
    std::set<std::string> texts;
    for (int i = 0; i < cv1::data::status_count; ++i)
        texts.insert(cv1::data::status_text(static_cast<Status>(i)));
    EXPECT_EQ(texts.size(), static_cast<size_t>(cv1::data::status_count));
    // The size check alone would miss a single code without a text, because the fallback "unknown
    // status" would still count as one distinct entry.
    EXPECT_EQ(texts.count("unknown status"), 0u);
    // With 24 codes numbered from 0, 24 is the first number past the end, and 200 lies well beyond
    // it.
    EXPECT_EQ(std::string(cv1::data::status_text(static_cast<Status>(24))), "unknown status");
    EXPECT_EQ(std::string(cv1::data::status_text(static_cast<Status>(200))), "unknown status");
}

} // namespace
