// The window-description document reader on arbitrary bytes. Besides not
// crashing: a document that parses nests no deeper than the limit, and the
// accessors the interface kit calls work on every node of it.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "data/document.h"

using namespace cv1::data;

namespace {

void walk(const TextNode& node, int depth)
{
    if (depth > document_max_depth) abort();
    int l = 0, t = 0, r = 0, b = 0;
    (void)node.rect(l, t, r, b);
    (void)node.attribute("TEXT");
    (void)node.int_attribute("WIDTH", 60);
    for (const TextNode& child : node.children)
        walk(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Status status = Status::internal_error;
    int line = 0;
    auto root = TextDocument::parse(text, &status, &line);
    if (!root) {
        if (status != Status::parse_error || line < 1) abort();
        return 0;
    }
    if (status != Status::ok) abort();
    walk(*root, 0);
    const TextNode* found = root->find_by_id(root->id());
    if (found != &*root) abort();
    std::vector<const TextNode*> buttons;
    root->collect("BUTTON", buttons);
    for (const TextNode* n : buttons)
        if (n->type != "BUTTON") abort();
    return 0;
}
