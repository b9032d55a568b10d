// Other subsystems print these texts after a file's name, so they are fixed.
#include "data/status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cv1::data::Status;

TEST(Status, CodesKeepTheirNumbersAndTexts) {
    struct Case {
        Status status;
        int number;
        const char* text;
    };
    const Case cases[] = {
        {Status::ok, 0, "ok"},
        {Status::short_read, 1, "short read"},
        {Status::bad_magic, 2, "bad magic"},
        {Status::header_out_of_range, 3, "header out of range"},
        {Status::unsupported_format_version, 5, "unsupported format version"},
        {Status::index_outside_vertex_buffer, 10, "index outside vertex buffer"},
        {Status::malformed_record, 12, "malformed record"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.status), c.number);
        EXPECT_EQ(std::string(cv1::data::status_text(c.status)), c.text);
    }
    EXPECT_EQ(std::string(cv1::data::status_text(static_cast<Status>(200))), "unknown status");
}

} // namespace
