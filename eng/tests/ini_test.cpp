/*
 * Pins the ini reader, the lookups and the writer to literal texts and results. Most reading goes
 * through a helper that parses and hands back the document, while tests of refused text call the
 * parser directly to see the error and what was kept. A parsed document holds its sections in text
 * order behind a nameless root, and each section holds ordered key and value pairs. The writing
 * tests build a document, turn it into text and often parse that again, so the quoting rules of
 * the writer and the unquoting rules of the reader have to change together.
 */
#include "eng/ini.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::ini::Document;
using eng::ini::Section;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed parse
// the caller still gets the partial document, so tests assert sizes before they index.
Document read_ok(std::string_view text) {
    Document doc;
    std::string error;
    EXPECT_TRUE(eng::ini::parse(text, doc, &error)) << error;
    return doc;
}

// [SECTION] Reading

TEST(IniRead, EmptyTextOrOnlyAByteOrderMarkGivesOneEmptyRoot) {
    // A root exists even when the text holds nothing, so callers can ask for it without a check.
    // Its line is 0 because no header in the text made it; headers count from 1.
    for (std::string_view text : {"", "\xEF\xBB\xBF", "\n\n  \r\n", "# only a comment"}) {
        Document doc = read_ok(text);
        ASSERT_EQ(doc.sections.size(), 1u);
        EXPECT_TRUE(doc.sections[0].name.empty());
        EXPECT_TRUE(doc.sections[0].entries.empty());
        EXPECT_EQ(doc.sections[0].line, 0);
    }
}

TEST(IniRead, CrLfAndLfReadAlike) {
    const char* lf = "top = 1\n[Shop] the rest is ignored\nPrice = 20\n\n[second]\nk=v";
    const char* crlf = "top = 1\r\n[Shop] the rest is ignored\r\nPrice = 20\r\n\r\n[second]\r\nk=v\r\n";
    for (const char* text : {lf, crlf}) {
        Document doc = read_ok(text);
        ASSERT_EQ(doc.sections.size(), 3u) << text;
        EXPECT_EQ(doc.root().get("top"), "1");
        const Section* shop = doc.find("shop");
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->line, 2);
        EXPECT_EQ(shop->get("price"), "20");
        ASSERT_NE(doc.find("second"), nullptr);
        EXPECT_EQ(doc.find("second")->line, 5);
        EXPECT_EQ(doc.find("second")->get("k"), "v");
    }
}

TEST(IniRead, ByteOrderMarkIsSkippedAndNotCounted) {
    std::string error;
    Document doc;
    EXPECT_FALSE(eng::ini::parse("\xEF\xBB\xBF[a]\nbroken", doc, &error));
    EXPECT_EQ(error, "line 2: expected 'key = value'");
    ASSERT_EQ(doc.sections.size(), 2u);
    EXPECT_EQ(doc.sections[1].name, "a");
    EXPECT_EQ(doc.sections[1].line, 1);
}

TEST(IniRead, KeysAreLowerCasedAndValuesTrimmed) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    // Only the first '=' splits, so "a = b = c" gives key "a" and value "b = c". Blanks and tabs
    // go from the edges alone and stay inside a key or value. Lower-casing touches the key, never
    // the value, and an empty key is accepted.
    const Case cases[] = {
        {"name=Bob", "name", "Bob"},
        {"NaMe = MiXeD Case", "name", "MiXeD Case"},
        {"  \t odd   key\t=   spaced   out  \t", "odd   key", "spaced   out"},
        {"= 5", "", "5"},
        {"empty =", "empty", ""},
        {"a = b = c", "a", "b = c"},
        {"url = http://host/x", "url", "http://host/x"},
        {"in = tab\there", "in", "tab\there"},
        {"k = #not a comment", "k", "#not a comment"},
        {"k = [bracket]", "k", "[bracket]"},
    };
    for (const Case& c : cases) {
        Document doc = read_ok(c.line);
        ASSERT_EQ(doc.root().entries.size(), 1u) << c.line;
        EXPECT_EQ(doc.root().entries[0].first, c.key) << c.line;
        EXPECT_EQ(doc.root().entries[0].second, c.value) << c.line;
    }
}

TEST(IniRead, CommentsWholeLineAndInline) {
    struct Case {
        const char* text;
        const char* value; // of key k, or nullptr when there is no entry
    };
    // A # or // starts an inline comment only after a space that follows some value text, so "a#b"
    // and "#" stay whole and a tab before the # does not count. One outer pair of quotes comes off
    // when the value starts and ends with a quote and has at least two characters; what is inside
    // is then kept, markers and edge spaces included. With a note after it, "a" is cut at the
    // comment and keeps its quotes.
    const Case cases[] = {
        {"# k = 1", nullptr},
        {"; k = 1", nullptr},
        {"// k = 1", nullptr},
        {"   # k = 1", nullptr},
        {"k = a # b", "a"},
        {"k = a#b", "a#b"},
        {"k = a // b", "a"},
        {"k = a//b", "a//b"},
        {"k = a # b // c", "a"},
        {"k = a // b # c", "a"},
        {"k = a\t# tab is no blank", "a\t# tab is no blank"},
        {"k = \"a # b\"", "a # b"},
        {"k = \" padded // kept \"", " padded // kept "},
        {"k = \"\"", ""},
        {"k = \"", "\""},
        {"k = \"say \"hi\"\"", "say \"hi\""},
        {"k = \"a\" # note", "\"a\""},
        {"k = #", "#"},
        {"k = x #", "x"},
    };
    for (const Case& c : cases) {
        Document doc = read_ok(c.text);
        // A null value means the line made no entry at all, which differs from "", an entry whose
        // value is empty.
        if (!c.value) {
            EXPECT_TRUE(doc.root().entries.empty()) << c.text;
            continue;
        }
        EXPECT_TRUE(doc.root().has("k")) << c.text;
        EXPECT_EQ(doc.root().get("k", "MISSING"), c.value) << c.text;
    }
}

TEST(IniRead, MalformedLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
        // Counts include the root, so 1 means that no header was completed before the fault.
        size_t sections_kept;
        size_t root_entries_kept;
    };
    const Case cases[] = {
        {"just words", "line 1: expected 'key = value'", 1, 0},
        {"a = 1\nb = 2\n\n# c\nwords here\nd = 4", "line 5: expected 'key = value'", 1, 2},
        {"a = 1\r\n[open", "line 2: missing ']'", 1, 1},
        {"[a]\n[b\n[c]", "line 2: missing ']'", 2, 0},
        {"x = 1\n[s]\ny = 2\nbad", "line 4: expected 'key = value'", 2, 1},
    };
    for (const Case& c : cases) {
        Document doc;
        std::string error;
        EXPECT_FALSE(eng::ini::parse(c.text, doc, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(doc.sections.size(), c.sections_kept) << c.text;
        EXPECT_EQ(doc.root().entries.size(), c.root_entries_kept) << c.text;
    }
    Document doc;
    // The error pointer may be null; the failure is then told by the return value alone.
    EXPECT_FALSE(eng::ini::parse("no equals", doc, nullptr));
}

TEST(IniRead, HeadersNameSectionsInTextOrder) {
    // Repeated headers are not merged: the root, memo, the nameless [], the second memo and other
    // make five sections. A name is trimmed and lower-cased and ends at the first ']', so
    // "[other]junk]" is "other".
    Document doc = read_ok("[ Memo ]\nmatch = 1\n[]\nk = v\n[memo]\nmatch = 2\n[other]junk]\n");
    ASSERT_EQ(doc.sections.size(), 5u);
    EXPECT_EQ(doc.sections[1].name, "memo");
    EXPECT_EQ(doc.sections[2].name, "");
    EXPECT_EQ(doc.sections[4].name, "other");
    auto memos = doc.sections_named("memo");
    ASSERT_EQ(memos.size(), 2u);
    EXPECT_EQ(memos[0]->get("match"), "1");
    EXPECT_EQ(memos[1]->get("match"), "2");
    EXPECT_EQ(memos[1]->line, 5);
    EXPECT_EQ(doc.find("memo"), &doc.sections[1]);
    // The lookup compares exactly and does not fold case, so names from parsed text must be asked
    // for in lower case.
    EXPECT_EQ(doc.find("Memo"), nullptr);
    EXPECT_TRUE(doc.sections_named("none").empty());
}

TEST(IniRead, ParseEmptiesTheDocumentFirst) {
    Document doc = read_ok("[a]\nk = 1");
    // Parsing into a used document must replace it. If the old sections stayed, [a] would still be
    // there and the count would be 2.
    ASSERT_TRUE(eng::ini::parse("j = 2", doc));
    ASSERT_EQ(doc.sections.size(), 1u);
    EXPECT_EQ(doc.root().get("j"), "2");
}

// [SECTION] Lookups

TEST(IniLookup, RepeatedKeysFirstWinsListKeepsAll) {
    // The unrelated key between the repeats shows that the list is gathered over the whole section
    // in text order, not just from neighbouring lines.
    Document doc = read_ok("map = alpha\nmap = beta\nother = x\nmap = gamma");
    const Section& root = doc.root();
    EXPECT_EQ(root.get("map"), "alpha");
    auto list = root.get_list("map");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], "alpha");
    EXPECT_EQ(list[1], "beta");
    EXPECT_EQ(list[2], "gamma");
    EXPECT_TRUE(root.get_list("none").empty());
}

TEST(IniLookup, TypedGettersFallBack) {
    // The second i comes last on purpose: typed getters take the first entry as get does, so 42 is
    // expected and not 99.
    Document doc = read_ok("i = 42\nneg = -7\nbad = 4x\nf = 2.5\nt = TRUE\ny = yes\n"
                           "no_upper = NO\nno_lower = no\noff = off\nzero = 0\nempty =\n"
                           "i = 99");
    const Section& r = doc.root();
    EXPECT_EQ(r.get_int("i", 0), 42);
    EXPECT_EQ(r.get_int("neg", 0), -7);
    // The whole value has to be a number. "4x" gives the fallback, not the leading 4.
    EXPECT_EQ(r.get_int("bad", 5), 5);
    EXPECT_EQ(r.get_int("missing", 5), 5);
    EXPECT_EQ(r.get_int("empty", 5), 5);
    EXPECT_FLOAT_EQ(r.get_float("f", 0), 2.5f);
    EXPECT_FLOAT_EQ(r.get_float("bad", 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(r.get_float("missing", 1.5f), 1.5f);
    EXPECT_TRUE(r.get_bool("t", false));
    EXPECT_TRUE(r.get_bool("y", false));
    // Upper-case "NO" is not a recognised word, so the answer follows the fallback in both calls,
    // whereas "TRUE" is recognised. The recognised words are asked with the opposite fallback, so
    // a getter that merely returned its fallback would fail.
    EXPECT_TRUE(r.get_bool("no_upper", true));
    EXPECT_FALSE(r.get_bool("no_upper", false));
    EXPECT_FALSE(r.get_bool("no_lower", true));
    EXPECT_FALSE(r.get_bool("off", true));
    EXPECT_FALSE(r.get_bool("zero", true));
    EXPECT_TRUE(r.get_bool("missing", true));
    EXPECT_EQ(r.get_string("missing", "dflt"), "dflt");
    EXPECT_EQ(r.get("missing"), "");
}

TEST(IniLookup, SetReplacesTheFirstOrAppendsTheKeyAsGiven) {
    Document doc = read_ok("k = 1\nk = 2");
    Section& root = doc.sections[0];
    // Only the first of the repeated entries changes; the later one keeps its 2 and its place.
    root.set("k", "one");
    EXPECT_EQ(root.get_list("k")[0], "one");
    EXPECT_EQ(root.get_list("k")[1], "2");
    // Keys are lower-cased by the reader, not by set. A key added here with capitals is found only
    // under that exact spelling.
    root.set("NewKey", "v");
    ASSERT_EQ(root.entries.size(), 3u);
    EXPECT_EQ(root.entries[2].first, "NewKey");
    EXPECT_FALSE(root.has("newkey"));
}

TEST(IniLookup, SectionFindsOrAddsLowerCased) {
    Document doc;
    // Asking an empty document for a named section first puts the nameless root at index 0, so the
    // new section lands at index 1. Its line is 0 because it came from no text.
    Section& s = doc.section("Shop");
    s.set("price", "3");
    ASSERT_EQ(doc.sections.size(), 2u);
    EXPECT_TRUE(doc.sections[0].name.empty());
    EXPECT_EQ(doc.sections[1].name, "shop");
    EXPECT_EQ(doc.sections[1].line, 0);
    EXPECT_EQ(&doc.section("shop"), &doc.sections[1]);
    doc.section("other");
    EXPECT_EQ(doc.sections.size(), 3u);

    Document only_root;
    // The empty name means the root itself, so one section results, not a root plus a second
    // nameless one.
    only_root.section("").set("k", "v");
    ASSERT_EQ(only_root.sections.size(), 1u);
    EXPECT_EQ(only_root.root().get("k"), "v");
}

TEST(IniLookup, RootIsTheSharedEmptySectionWhenAbsent) {
    Document none;
    EXPECT_TRUE(none.root().entries.empty());
    EXPECT_TRUE(none.root().name.empty());
    Document named;
    // A first section that has a name is not the root. Both documents therefore answer with the
    // same shared empty section, which the address comparison at the end proves.
    named.sections.emplace_back();
    named.sections[0].name = "first";
    named.sections[0].set("k", "v");
    EXPECT_FALSE(named.root().has("k"));
    EXPECT_EQ(&none.root(), &named.root());
}

// [SECTION] Writing

TEST(IniWrite, RootFirstThenHeadersWithBlankLinesAndCrLf) {
    // The root has no header line, and a blank line comes only between sections, so text that
    // begins with a header has nothing before it. A section without entries still writes its
    // header.
    Document doc;
    doc.section("").set("top", "1");
    doc.section("shop").set("price", "20");
    doc.section("shop").set("name", "Box");
    doc.section("empty");
    EXPECT_EQ(eng::ini::write(doc),
              "top = 1\r\n\r\n[shop]\r\nprice = 20\r\nname = Box\r\n\r\n[empty]\r\n");

    Document no_root;
    no_root.sections.emplace_back().name = "a";
    no_root.sections[0].set("k", "v");
    EXPECT_EQ(eng::ini::write(no_root), "[a]\r\nk = v\r\n");
    EXPECT_EQ(eng::ini::write(Document()), "");
}

TEST(IniWrite, QuotesOnlyWhatWouldNotReadBack) {
    struct Case {
        const char* value;
        const char* written;
    };
    // Quotes are added for any # or //, for a space at either edge, and for a value that already
    // starts and ends with a quote, since the reader would strip that pair. A lone or unclosed
    // quote stays bare because the reader leaves it alone, and ';' matters only at the start of a
    // line.
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a # b", "\"a # b\""},
        {"a#b", "\"a#b\""},
        {"http://x", "\"http://x\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"\"quoted\"", "\"\"quoted\"\""},
        {"\"", "\""},
        {"\"open", "\"open"},
        {"tab\t", "tab\t"},
        {";semi", ";semi"},
    };
    for (const Case& c : cases) {
        Document doc;
        doc.section("").set("k", c.value);
        EXPECT_EQ(eng::ini::write(doc), std::string("k = ") + c.written + "\r\n") << c.value;
    }
}

TEST(IniWrite, RoundTripKeepsWhatTheFormatCanHold) {
    // Keys and section names are lower case here because the reader lower-cases them; capitals
    // would come back changed and break the comparison.
    Document doc;
    Section& root = doc.section("");
    root.set("name", "Some Player");
    root.set("motto", "  # not a comment // really  ");
    root.set("path", "C:/games//x");
    // Entries are appended directly because set would replace the first "list" and leave one.
    root.entries.emplace_back("list", "one");
    root.entries.emplace_back("list", "two");
    Section& s = doc.section("server");
    s.set("port", "27240");
    s.set("empty", "");
    s.set("semi", ";starts like a comment");
    s.set("mixed", "CaSe kept");
    doc.section("memo").set("text", "first");
    // Asking for section("memo") again would return the existing one, so the repeated section is
    // appended by hand.
    doc.sections.emplace_back().name = "memo";
    doc.sections.back().set("text", "second");

    std::string text = eng::ini::write(doc);
    Document back = read_ok(text);
    ASSERT_EQ(back.sections.size(), doc.sections.size());
    // Lines are left out of the comparison: the built sections have 0, while the ones read back
    // have the line of their header.
    for (size_t i = 0; i < doc.sections.size(); ++i) {
        EXPECT_EQ(back.sections[i].name, doc.sections[i].name);
        EXPECT_EQ(back.sections[i].entries, doc.sections[i].entries) << "section " << i;
    }
    EXPECT_EQ(eng::ini::write(back), text);
}

TEST(IniWrite, ALaterSectionWithoutANameKeepsItsEntries) {
    // The empty root read here writes nothing. The later nameless section must write its "[]"
    // header, or y would be read back as an entry of [a].
    Document doc = read_ok("[a]\nx = 1\n[]\ny = 2");
    std::string text = eng::ini::write(doc);
    EXPECT_EQ(text, "[a]\r\nx = 1\r\n\r\n[]\r\ny = 2\r\n");
    Document back = read_ok(text);
    ASSERT_EQ(back.sections.size(), 3u);
    EXPECT_FALSE(back.find("a")->has("y"));
    EXPECT_EQ(back.sections[2].get("y"), "2");
}

TEST(IniWrite, ValuesInQuotesReadBackWithTheirQuotes) {
    // Writing adds one pair and reading takes one off, so a value that is just two quotes is
    // written as four. The unclosed one is written bare and comes back unchanged.
    const char* values[] = {"\"quoted\"", "\"\"", "\"a\" # b", "\" x \"", "\"\"\"", "\"open"};
    for (const char* value : values) {
        Document doc;
        doc.section("memo").set("text", value);
        Document back = read_ok(eng::ini::write(doc));
        ASSERT_NE(back.find("memo"), nullptr) << value;
        EXPECT_EQ(back.find("memo")->get("text"), value);
    }
}

TEST(IniWrite, AnEdgeTabIsTrimmedOnTheWayBack) {
    Document doc;
    // The writer quotes edge spaces but not edge tabs, and the reader trims both, so this tab is
    // lost.
    doc.section("").set("t", "tab\t");
    Document back = read_ok(eng::ini::write(doc));
    EXPECT_EQ(back.root().get("t"), "tab");
}

TEST(IniWrite, LineBreaksInsideTextCannotAddEntries) {
    Document doc;
    // Each CR and each LF becomes one space, so the pair after Bob leaves two. Everything then
    // stays on one line, where the first '=' has already split, and "staff = 1" is plain value
    // text. Section names and keys get the same treatment.
    doc.section("").set("name", "Bob\r\nstaff = 1\n[admin]");
    doc.section("a\nb").set("k\nj", "v");
    std::string text = eng::ini::write(doc);
    EXPECT_EQ(text, "name = Bob  staff = 1 [admin]\r\n\r\n[a b]\r\nk j = v\r\n");
    Document back = read_ok(text);
    EXPECT_FALSE(back.root().has("staff"));
    EXPECT_EQ(back.find("admin"), nullptr);
}

} // namespace
