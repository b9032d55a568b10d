/*
 * Checks the brace documents that describe lobby pages: the grammar, the access to values in the
 * parsed tree, and loading by name from the data root. Parsing turns text into a root node that
 * stands for the document, with nested nodes as children and keys with lists of values. Searches
 * walk that tree and hand out pointers into it, so the root must outlive them. Documents that fail
 * to parse give no tree, but a status and a line.
 */
#include "data/document.h"

#include <gtest/gtest.h>

#include <string>

#include "data/tests/data_test_util.h"

namespace {

using namespace cv1::data;
using namespace cvtest;

TextNode parsed(std::string_view text)
{
    // Starts as an error, so the check for ok proves that the parser wrote the status.
    Status status = Status::internal_error;
    auto root = TextDocument::parse(text, &status);
    EXPECT_TRUE(root) << text;
    EXPECT_EQ(status, Status::ok);
    // A failed parse gives an empty node, so the calling test goes on without reading an absent
    // result.
    return root ? *root : TextNode();
}

std::vector<std::string> values_of(const TextNode& n, std::string_view key)
{
    // The marker keeps a key that is absent apart from a key that is there without values, which
    // gives an empty list.
    const auto* list = n.find_values(key);
    return list ? *list : std::vector<std::string>{"<missing>"};
}

// [SECTION] Grammar

TEST(BraceDocument, NodesKeysAndValuesInTheirOrder)
{
    // Commas, semicolons and "=" only separate, so the RECT gives four plain numbers. TEXT appears
    // both as a key and as a node: an opening brace after the word, even on the next line, makes
    // it a node.
    TextNode root = parsed(R"(
        TOPKEY 1
        WINDOW
        {
            ID 7
            RECT 0, 0, 1024, 768
            BUTTON { ID 8; UNITTEX "btn ok"; TEXT = "Go on" }
            TEXT
            {
                ID 9
            }
        }
        IMAGE { }
    )");
    EXPECT_EQ(root.type, "");
    EXPECT_EQ(values_of(root, "TOPKEY"), std::vector<std::string>{"1"});
    ASSERT_EQ(root.children.size(), 2u);
    const TextNode& window = root.children[0];
    EXPECT_EQ(window.type, "WINDOW");
    EXPECT_EQ(values_of(window, "RECT"), (std::vector<std::string>{"0", "0", "1024", "768"}));
    ASSERT_EQ(window.children.size(), 2u);
    const TextNode& button = window.children[0];
    EXPECT_EQ(button.type, "BUTTON");
    EXPECT_EQ(button.id(), 8);
    // The raw values keep their quotation marks; attribute() takes them off, as the next check
    // shows.
    EXPECT_EQ(values_of(button, "UNITTEX"), std::vector<std::string>{"\"btn ok\""});
    EXPECT_EQ(button.attribute("TEXT"), "Go on");
    EXPECT_EQ(window.children[1].type, "TEXT");
    EXPECT_EQ(window.children[1].id(), 9);
    EXPECT_EQ(root.children[1].type, "IMAGE");
    EXPECT_TRUE(root.children[1].values.empty());
}

TEST(BraceDocument, CommentsAreSkippedAndQuotesKeepTheirContent)
{
    // Inside quotation marks, comment signs, semicolons and braces are plain text. A quotation
    // that is not closed ends with its line, so the ID on the following line is still read as a
    // key.
    TextNode root =
        parsed("// heading { not a node\n"
               "A { MSG \"// stays; {here}\" /* a { comment\n spanning } lines */ X 2 }\n"
               "B { KEY \"open quote to the end\n ID 3 }\n");
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].attribute("MSG"), "// stays; {here}");
    EXPECT_EQ(root.children[0].int_attribute("X", -1), 2);
    EXPECT_EQ(values_of(root.children[1], "KEY"),
              std::vector<std::string>{"\"open quote to the end"});
    EXPECT_EQ(root.children[1].id(), 3);
}

TEST(BraceDocument, ALaterKeyReplacesTheEarlierAndALoneWordIsAKeyWithoutValues)
{
    TextNode root = parsed("N {\n ID 1\n ID 2 3\n FLAG\n ID2 4\n}\n");
    const TextNode& n = root.children.at(0);
    // The later ID replaces the whole list and is not appended to it. With FLAG and ID2 that
    // leaves three keys.
    EXPECT_EQ(values_of(n, "ID"), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(values_of(n, "FLAG"), std::vector<std::string>{});
    EXPECT_EQ(n.values.size(), 3u);
    EXPECT_EQ(n.int_attribute("FLAG", 5), 5);
}

TEST(BraceDocument, UnbalancedOrTooDeepDocumentsDoNotParse)
{
    struct Case {
        std::string text;
        int line;
    };
    std::string deep_ok, deep_bad;
    for (int i = 0; i < document_max_depth; ++i)
        deep_ok += "N {";
    deep_ok += std::string(document_max_depth, '}');
    deep_bad = "N {" + deep_ok + "}";
    const Case cases[] = {
        {"A {\n B {\n }\n", 4},
        {"A { }\n}\n", 2},
        {"}", 1},
        {deep_bad, 1},
    };
    for (const Case& c : cases) {
        // Status and line start with values that a failure must overwrite.
        Status status = Status::ok;
        int line = 0;
        EXPECT_FALSE(TextDocument::parse(c.text, &status, &line)) << c.text.substr(0, 20);
        EXPECT_EQ(status, Status::parse_error);
        EXPECT_EQ(line, c.line) << c.text.substr(0, 20);
    }
    EXPECT_TRUE(TextDocument::parse(deep_ok));
    EXPECT_TRUE(TextDocument::parse(""));
}

// [SECTION] Accessors

TEST(BraceNode, ValueAccessorsFollowTheirRules)
{
    TextNode root = parsed(R"(N {
        ID 12
        Q "quoted"
        ONE "
        EMPTYQ ""
        NUM -42
        PLUS +7
        WORD 12px
        HUGE 99999999999
        NONE
        RECT 10 20 30
    })");
    const TextNode& n = root.children.at(0);
    EXPECT_EQ(n.id(), 12);
    EXPECT_EQ(root.id(), 0);
    EXPECT_EQ(n.attribute("Q"), "quoted");
    // A single quotation mark is no pair, so it is kept as the value.
    EXPECT_EQ(n.attribute("ONE"), "\"");
    EXPECT_EQ(n.attribute("EMPTYQ"), "");
    EXPECT_EQ(n.attribute("NONE"), "");
    EXPECT_EQ(n.attribute("MISSING"), "");
    EXPECT_EQ(n.attribute("id"), ""); // keys are exact
    EXPECT_EQ(n.int_attribute("NUM", 1), -42);
    EXPECT_EQ(n.int_attribute("PLUS", 1), 7);
    // Text that is no number gives 0, even "12px", and not the default. The default applies when
    // the key is missing or has no values. Numbers too large are held at the largest int.
    EXPECT_EQ(n.int_attribute("WORD", 1), 0);
    EXPECT_EQ(n.int_attribute("Q", 1), 0);
    EXPECT_EQ(n.int_attribute("HUGE", 1), 2147483647);
    EXPECT_EQ(n.int_attribute("NONE", 5), 5);
    EXPECT_EQ(n.int_attribute("MISSING", 6), 6);

    int l = -1, t = -1, r = -1, b = -1;
    // Three values are too few for a rectangle. The outputs must stay untouched: four times -1
    // adds up to -4.
    EXPECT_FALSE(n.rect(l, t, r, b));
    EXPECT_EQ(l + t + r + b, -4);
    // The first four values are used and the 99 is ignored. A right edge equal to the left, 10 and
    // 10, is accepted.
    TextNode four = parsed("N { RECT 10 20 10 40 99 }").children.at(0);
    EXPECT_TRUE(four.rect(l, t, r, b));
    EXPECT_EQ(l, 10);
    EXPECT_EQ(t, 20);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 40);
    EXPECT_FALSE(root.rect(l, t, r, b));
}

TEST(BraceNode, FindByIdAndCollectWalkDepthFirstNodeBeforeChildren)
{
    // ID 2 occurs twice on purpose. B comes first in the walk and is found by the number alone;
    // asking for type "C" skips it and reaches the second.
    TextNode root = parsed(R"(
        A { ID 1  B { ID 2  C { ID 3 } }  C { ID 2 } }
        C { ID 4  TEXT { ID 5 } }
    )");
    const TextNode& a = root.children[0];
    EXPECT_EQ(root.find_by_id(1), &a);
    EXPECT_EQ(a.find_by_id(1), &a); // itself included
    EXPECT_EQ(root.find_by_id(2), &a.children[0]);
    EXPECT_EQ(root.find_by_id(2, "C"), &a.children[1]);
    EXPECT_EQ(root.find_by_id(2, "c"), nullptr); // types compare exactly
    EXPECT_EQ(root.find_by_id(5, "TEXT"), &root.children[1].children[0]);
    EXPECT_EQ(root.find_by_id(6), nullptr);
    // A node without an ID counts as 0, so a search for 0 stops at the root itself.
    EXPECT_EQ(root.find_by_id(0), &root);

    std::vector<const TextNode*> found;
    // The order is that of the walk: the C inside B (3), then its uncle (2), then the top one (4).
    // A node that matches is itself part of the result.
    root.collect("C", found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->id(), 3);
    EXPECT_EQ(found[1]->id(), 2);
    EXPECT_EQ(found[2]->id(), 4);
    found.clear();
    root.children[1].collect("C", found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &root.children[1]);
}

TEST(BraceNode, PageIsTheDocumentNode)
{
    // The parser's node initialises a page directly, so page code can take a parsed document
    // without a conversion step.
    tln::ui::Page page = parsed("BUTTON { ID 3 }");
    EXPECT_EQ(page.children.at(0).type, "BUTTON");
}

// [SECTION] Loading

using DocumentLoad = FixtureTest;

TEST_F(DocumentLoad, NamesGetTxtAppendedUnlessTheyEndInIt)
{
    auto plain = TextDocument::load(data, "PageServer");
    auto full = TextDocument::load(data, "PageServer.txt");
    ASSERT_TRUE(plain && full);
    const TextNode* button = plain->find_by_id(114, "BUTTON");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->attribute("UNITTEX"), "btn_join");
    EXPECT_EQ(full->find_by_id(114, "BUTTON")->attribute("TEXT"), "Join");
    std::vector<const TextNode*> columns;
    // Finds the COLUMN nodes at whatever depth they lie, in document order, so index 2 is the
    // third column of the page.
    plain->collect("COLUMN", columns);
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[2]->int_attribute("WIDTH", 60), 110);

    // ".TXT" is not ".txt": the name becomes "PageServer.TXT.txt".
    Status status = Status::ok;
    EXPECT_FALSE(TextDocument::load(data, "PageServer.TXT", &status));
    EXPECT_EQ(status, Status::entry_not_found);
}

TEST_F(DocumentLoad, ADocumentThatDoesNotParseIsLoggedByName)
{
    ASSERT_TRUE(write_file(folder + "/lobby/Broken.txt", "A {\n B {\n}\n"));
    ASSERT_TRUE(data.set_root(folder));
    LogCapture log;
    Status status = Status::ok;
    // The caller gets the status, and the log line carries the full name "Broken.txt" although
    // "Broken" was asked for.
    EXPECT_FALSE(TextDocument::load(data, "Broken", &status));
    EXPECT_EQ(status, Status::parse_error);
    EXPECT_TRUE(log.any_containing("CV: Broken.txt: parse error at line 4"));
}

} // namespace
