/*
 * Builds a tree of elements from text in a single forward pass, without recursion. parse_xml keeps
 * its position in a Reader, which skips blanks and markup and cuts out names, while a stack of
 * pointers tracks the elements still open, innermost last. Character data gathers in one buffer
 * shared by all levels, so it is handed to the innermost element before a child opens or that
 * element closes. append_decoded resolves references both there and in attribute values. The first
 * fault ends the parse without a tree.
 */
#include "data/xml.h"

#include "eng/text.h"

namespace cv1::data {

// The first match wins when names repeat. The pointer leads into this element's own list, so it
// holds only while the element and its attributes stay unchanged.
const std::string* XmlElement::attribute(std::string_view attribute_name) const
{
    for (const auto& [name, value] : attributes)
        if (eng::equals_nocase(name, attribute_name)) return &value;
    return nullptr;
}

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_name_char(char c)
{
    // Whatever is not excluded here belongs to a name, so UTF-8 bytes pass and a prefix such as
    // "a:" stays part of it.
    return !is_space(c) && c != '<' && c != '>' && c != '/' && c != '=' && c != '"' && c != '\'' &&
           c != '&';
}

// Appends text with its references decoded; an unknown or broken reference
// is kept as written.
void append_decoded(std::string& out, std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            return;
        }
        out.append(text.substr(i, amp - i));
        size_t semi = text.find(';', amp);
        // At most nine characters fit between '&' and ';', enough for "#x10FFFF" and "#1114111".
        // Anything longer leaves ref empty, which matches no case and so counts as unknown.
        std::string_view ref = semi == std::string_view::npos || semi - amp > 10
                                   ? std::string_view()
                                   : text.substr(amp + 1, semi - amp - 1);
        char32_t cp = 0;
        bool known = true;
        if (ref == "amp")
            cp = '&';
        else if (ref == "lt")
            cp = '<';
        else if (ref == "gt")
            cp = '>';
        else if (ref == "quot")
            cp = '"';
        else if (ref == "apos")
            cp = '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            bool hex = ref[1] == 'x' || ref[1] == 'X';
            std::string_view digits = ref.substr(hex ? 2 : 1);
            known = !digits.empty();
            for (char d : digits) {
                int v = d >= '0' && d <= '9'          ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                      : -1;
                // Testing cp before the next digit is added keeps the product within 32 bits. For
                // "#x41" cp becomes 4, then 4 * 16 + 1 = 65, 'A'.
                if (v < 0 || cp > 0x10FFFF) {
                    known = false;
                    break;
                }
                cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
            }
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) known = false;
        } else {
            known = false;
        }
        if (!known) {
            // Just the '&' is consumed; the next pass copies the rest as ordinary text, so "&foo;"
            // comes out unchanged and a later '&' is still looked at.
            out.push_back('&');
            i = amp + 1;
            continue;
        }
        out.append(eng::utf32_to_utf8(&cp, 1));
        i = semi + 1;
    }
}

struct Reader {
    std::string_view s;
    size_t i = 0;

    int line_at(size_t pos) const
    {
        int line = 1;
        for (size_t k = 0; k < pos && k < s.size(); ++k)
            if (s[k] == '\n') ++line;
        return line;
    }
    void skip_space()
    {
        while (i < s.size() && is_space(s[i]))
            ++i;
    }
    // On failure the position stays put, so the reported line is where the unclosed piece begins
    // rather than the end of the text.
    bool skip_past(std::string_view end)
    {
        size_t at = s.find(end, i);
        if (at == std::string_view::npos) return false;
        i = at + end.size();
        return true;
    }
    std::string_view name()
    {
        size_t start = i;
        while (i < s.size() && is_name_char(s[i]))
            ++i;
        return s.substr(start, i - start);
    }
    // Comments, processing instructions and declarations before the next
    // element or character data.
    bool skip_markup()
    {
        for (;;) {
            // The order of the tests matters: comments and CDATA also begin with "<!", and the
            // general case would end them at the first '>'.
            if (s.compare(i, 4, "<!--") == 0) {
                if (!skip_past("-->")) return false;
            } else if (s.compare(i, 2, "<?") == 0) {
                if (!skip_past("?>")) return false;
            } else if (s.compare(i, 9, "<![CDATA[") == 0) {
                return true;
            } else if (s.compare(i, 2, "<!") == 0) {
                if (!skip_past(">")) return false;
            } else {
                return true;
            }
        }
    }
};

} // namespace

std::optional<XmlElement> parse_xml(std::string_view text, int* error_line)
{
    Reader r{text};
    auto fail = [&]() -> std::optional<XmlElement> {
        if (error_line) *error_line = r.line_at(r.i);
        return std::nullopt;
    };
    if (text.starts_with("\xEF\xBB\xBF")) r.i = 3;

    XmlElement root;
    bool have_root = false;
    std::vector<XmlElement*> stack;
    std::string pending_text;
    while (r.i < text.size()) {
        if (text[r.i] != '<') {
            size_t lt = text.find('<', r.i);
            if (lt == std::string_view::npos) lt = text.size();
            // Text outside the root is passed over without a fault.
            if (!stack.empty()) append_decoded(pending_text, text.substr(r.i, lt - r.i));
            r.i = lt;
            continue;
        }
        if (!r.skip_markup()) return fail();
        // Skipping may have stopped at character data or at the end of the text; the head of the
        // loop deals with both.
        if (r.i >= text.size() || text[r.i] != '<') continue;
        if (text.compare(r.i, 9, "<![CDATA[") == 0) {
            size_t start = r.i + 9;
            r.i = start;
            if (!r.skip_past("]]>")) return fail();
            // CDATA is taken raw, with no references decoded. For "<![CDATA[a<b]]>" at offset 0,
            // start is 9 and r.i is now 15, so 15 - 3 - 9 = 3 characters are kept: "a<b".
            if (!stack.empty()) pending_text.append(text.substr(start, r.i - 3 - start));
            continue;
        }
        if (text.compare(r.i, 2, "</") == 0) {
            r.i += 2;
            std::string_view closing = r.name();
            r.skip_space();
            // Unlike the attribute lookup, this comparison is exact in case: "<Row></row>" fails.
            if (stack.empty() || closing != stack.back()->name || r.i >= text.size() ||
                text[r.i] != '>')
                return fail();
            ++r.i;
            stack.back()->text += std::string(eng::trim(pending_text));
            pending_text.clear();
            stack.pop_back();
            continue;
        }

        ++r.i;
        std::string_view opening = r.name();
        if (opening.empty()) return fail();
        if (stack.empty() && have_root) return fail();
        // The new element is not on the stack yet, so 64 open ancestors refuse a 65th level, even
        // one that would close itself.
        if (static_cast<int>(stack.size()) >= xml_max_depth) return fail();
        if (!stack.empty()) {
            stack.back()->text += std::string(eng::trim(pending_text));
            pending_text.clear();
        }
        XmlElement* element = &root;
        if (!stack.empty()) {
            // Growing this vector can move earlier siblings, but those are finished and off the
            // stack. The pointers there lead to ancestors, whose own vectors do not grow until
            // their open child is popped.
            stack.back()->children.emplace_back();
            element = &stack.back()->children.back();
        }
        have_root = true;
        element->name = std::string(opening);
        for (;;) {
            r.skip_space();
            if (r.i >= text.size()) return fail();
            if (text[r.i] == '>') {
                ++r.i;
                stack.push_back(element);
                break;
            }
            if (text.compare(r.i, 2, "/>") == 0) {
                // An element closed here never goes on the stack, so text that follows belongs to
                // its parent.
                r.i += 2;
                break;
            }
            std::string_view attr = r.name();
            if (attr.empty()) return fail();
            r.skip_space();
            if (r.i >= text.size() || text[r.i] != '=') return fail();
            ++r.i;
            r.skip_space();
            if (r.i >= text.size() || (text[r.i] != '"' && text[r.i] != '\'')) return fail();
            char quote = text[r.i++];
            // Only the quote that opened the value ends it, so "it's" is kept whole. The search
            // runs before decoding, so &quot; cannot end it early.
            size_t close = text.find(quote, r.i);
            if (close == std::string_view::npos) return fail();
            std::string value;
            append_decoded(value, text.substr(r.i, close - r.i));
            element->attributes.emplace_back(std::string(attr), std::move(value));
            r.i = close + 1;
        }
    }
    // A text without any element fails here, as does one that ends with elements still open.
    if (!have_root || !stack.empty()) return fail();
    return root;
}

} // namespace cv1::data
