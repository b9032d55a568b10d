// [SECTION] Text ranges and numbers
// [SECTION] Paints and properties
// [SECTION] Transform lists
// [SECTION] Path data
// [SECTION] Tag scanner and elements
// [SECTION] Drawing
#include "gui/draw/svg.h"

#include <imgui.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace TlnGui {

namespace {

// [SECTION] Text ranges and numbers

// A cursor over text that ends at `end`, or at its NUL when `end` is null.
// Every reader below works on one, so an attribute value is read in place
// and never past its closing quote.
struct Cursor {
    // A null end means the text runs to its NUL. A non-null end is one past the last readable
    // character, and a NUL before it still stops the reader.
    const char* p = nullptr;
    const char* end = nullptr;
    char peek(int k = 0) const
    {
        // Each character before the wanted one is checked first, so looking ahead cannot jump over
        // a NUL into memory past the text. With "1e" and k = 2 the loop passes '1' and 'e', and
        // the final line then returns the NUL itself.
        for (int i = 0; i < k; ++i)
            if ((end && p + i >= end) || p[i] == 0) return 0;
        return (end && p + k >= end) ? 0 : p[k];
    }
    bool done() const { return peek() == 0; }
};

bool is_separator(char c)
{
    // A comma counts as white space, so "10,20", "10 20" and "10 , 20" read alike. The tag scanner
    // uses the same test between attributes.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}
bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

void skip_separators(Cursor& c)
{
    while (is_separator(c.peek())) ++c.p;
}

float to_float(double v)
{
    // Casting a double outside the float range is undefined, so such values become infinities by
    // hand: "1e300" reads as INFINITY. A NaN fails both comparisons and passes through the cast.
    if (v > double(FLT_MAX)) return INFINITY;
    if (v < -double(FLT_MAX)) return -INFINITY;
    return float(v);
}

// The text's decimal point must not follow the process locale.
locale_t c_locale()
{
    // Built on the first call and kept for the life of the process, so reading a number costs no
    // locale set-up.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// Finds the extent of the number by hand and lets strtod_l convert just that text, so forms strtod
// would accept on its own, such as "inf" or "0x10", are not taken (the latter reads as 0 and stops
// at the x). On failure the cursor has passed the separators but nothing else and out is
// untouched, so a caller that loops on bad text must step forward itself.
bool read_number(Cursor& c, float* out)
{
    skip_separators(c);
    // The scan runs on a copy; c moves past the number only once it is known to be one, so a lone
    // "-" or "." is left unread.
    Cursor q = c;
    if (q.peek() == '+' || q.peek() == '-') ++q.p;
    int digits = 0;
    while (is_digit(q.peek())) {
        ++q.p;
        ++digits;
    }
    // The point is taken with digits on either side: "5." and ".5" are both numbers, "." is not. A
    // second point ends the number, so the path text ".5.5" yields 0.5 twice.
    if (q.peek() == '.') {
        int k = 1, fraction = 0;
        while (is_digit(q.peek(k))) {
            ++k;
            ++fraction;
        }
        if (digits + fraction > 0) {
            q.p += k;
            digits += fraction;
        }
    }
    if (digits == 0) return false;
    // The exponent is taken only when a digit follows the e and its optional sign. "2em" therefore
    // reads as 2 and leaves "em", while "2e-1" reads as 0.2.
    if (lower(q.peek()) == 'e') {
        int k = 1;
        if (q.peek(1) == '+' || q.peek(1) == '-') k = 2;
        if (is_digit(q.peek(k))) {
            q.p += k;
            while (is_digit(q.peek())) ++q.p;
        }
    }
    char buffer[64];
    const size_t n = size_t(q.p - c.p) < 63 ? size_t(q.p - c.p) : 63;
    std::memcpy(buffer, c.p, n);
    buffer[n] = 0;
    if (out) *out = to_float(strtod_l(buffer, nullptr, c_locale()));
    c.p = q.p;
    return true;
}

bool equals(const char* s, int n, const char* word)
{
    // The length is compared first, so memcmp runs only when s holds as many characters as word; s
    // need not end in a NUL and may even be null when n is 0.
    return int(std::strlen(word)) == n && std::memcmp(s, word, size_t(n)) == 0;
}
bool equals_nocase(const char* s, int n, const char* word)
{
    if (int(std::strlen(word)) != n) return false;
    for (int i = 0; i < n; ++i)
        if (lower(s[i]) != lower(word[i])) return false;
    return true;
}

int alpha_byte(double v)
{
    // The test is written in the negative so that a NaN also gives 0 and does not reach the
    // integer cast.
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    // Alpha rounds to nearest: an alpha of 0.5 is 127.5 and becomes 128.
    const int a = int(v + 0.5);
    return a > 255 ? 255 : a;
}

int channel(double v)
{
    if (!(v > 0.0)) return 0;
    // Colour channels truncate where alpha rounds, so 50% is about 127.5 and becomes 127. Values
    // above 255 are held at 255.
    return v >= 255.0 ? 255 : int(v);
}

// [SECTION] Paints and properties

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

struct NamedColour {
    const char* Name;
    unsigned char R, G, B;
};
constexpr NamedColour named_colours[] = {
    {"black", 0, 0, 0},          {"white", 255, 255, 255},   {"red", 255, 0, 0},
    {"green", 0, 128, 0},        {"lime", 0, 255, 0},        {"blue", 0, 0, 255},
    {"yellow", 255, 255, 0},     {"cyan", 0, 255, 255},      {"aqua", 0, 255, 255},
    {"magenta", 255, 0, 255},    {"fuchsia", 255, 0, 255},   {"gray", 128, 128, 128},
    {"grey", 128, 128, 128},     {"silver", 192, 192, 192},  {"maroon", 128, 0, 0},
    {"olive", 128, 128, 0},      {"navy", 0, 0, 128},        {"purple", 128, 0, 128},
    {"teal", 0, 128, 128},       {"orange", 255, 165, 0},    {"pink", 255, 192, 203},
    {"brown", 165, 42, 42},      {"gold", 255, 215, 0},      {"darkgray", 169, 169, 169},
    {"lightgray", 211, 211, 211},
};

// Collects up to four numbers after the bracket and steps over whatever lies between them, so
// commas, spaces and the slash in "rgb(0 0 0 / 50%)" all work. Channels that are not given stay 0,
// and without a fourth number the colour is opaque.
ImU32 rgb_function(const char* s, const char* end)
{
    Cursor c{s, end};
    while (!c.done() && c.peek() != '(') ++c.p;
    float v[4] = {0, 0, 0, 0};
    int count = 0;
    while (count < 4 && !c.done()) {
        float x;
        if (read_number(c, &x)) {
            if (c.peek() == '%') {
                // Percentages are brought to the 0..255 scale of plain channel values: 100%
                // becomes 255.
                x *= 2.55f;
                ++c.p;
            }
            v[count++] = x;
        } else if (!c.done()) {
            ++c.p;
        }
    }
    int a = 255;
    // A fourth value up to 1 is taken as a fraction and a larger one as already on the 0..255
    // scale, which is where a percentage lands: 0.5 and 50% both end as alpha 128.
    if (count == 4) a = alpha_byte(v[3] <= 1.0f ? double(v[3]) * 255.0 : double(v[3]));
    return IM_COL32(channel(v[0]), channel(v[1]), channel(v[2]), a);
}

// Trims separators from both ends of [*s, *s + *n).
void trim(const char** s, int* n)
{
    while (*n > 0 && is_separator(**s)) {
        ++*s;
        --*n;
    }
    while (*n > 0 && is_separator((*s)[*n - 1])) --*n;
}

bool read_range_number(const char* s, int n, float* out)
{
    Cursor c{s, s + n};
    return read_number(c, out);
}

} // namespace

SvgPaint ParseSvgPaint(const char* value, int length)
{
    SvgPaint paint;
    // Set for every result, including none. resolve_paint needs the difference, because a fill
    // that was not given is painted black while a fill of none is not painted.
    paint.Specified = 1;
    // With the length forced to 0, neither trim nor the test below reads through a null value.
    if (!value || length < 0) length = 0;
    trim(&value, &length);
    if (length == 0 || equals_nocase(value, length, "none") || equals_nocase(value, length, "transparent")) {
        paint.None = 1;
        return paint;
    }
    if (equals_nocase(value, length, "currentColor")) {
        // The colour is not known while parsing; only the flag is stored and draw_colour puts in
        // the caller's colour at draw time.
        paint.CurrentColor = 1;
        return paint;
    }
    if (value[0] == '#') {
        const char* h = value + 1;
        const int digits = length - 1;
        int r = 0, g = 0, b = 0, a = 255;
        if (digits == 3 || digits == 4) {
            // A short form repeats each digit, and d * 16 + d is d * 17: the digit a is 10 and
            // gives 170, the same as aa in the long form.
            r = hex_value(h[0]) * 17;
            g = hex_value(h[1]) * 17;
            b = hex_value(h[2]) * 17;
            if (digits == 4) a = hex_value(h[3]) * 17;
        } else if (digits == 6 || digits == 8) {
            r = hex_value(h[0]) * 16 + hex_value(h[1]);
            g = hex_value(h[2]) * 16 + hex_value(h[3]);
            b = hex_value(h[4]) * 16 + hex_value(h[5]);
            if (digits == 8) a = hex_value(h[6]) * 16 + hex_value(h[7]);
        }
        paint.Color = IM_COL32(r, g, b, a);
        return paint;
    }
    if (length > 4 && lower(value[0]) == 'r' && lower(value[1]) == 'g' && lower(value[2]) == 'b') {
        paint.Color = rgb_function(value, value + length);
        return paint;
    }
    for (const NamedColour& n : named_colours)
        if (equals_nocase(value, length, n.Name)) {
            paint.Color = IM_COL32(n.R, n.G, n.B, 255);
            return paint;
        }
    // Text that matches no known form or name paints nothing; it does not fall back to black.
    paint.None = 1;
    return paint;
}

// Writes one property into a style that start_tag has copied from the parent, so a property that
// is not mentioned keeps its inherited value. Unknown names are ignored, which lets start_tag pass
// geometry attributes such as x or d through here too.
void ApplySvgProperty(SvgStyle* style, const char* name, int name_length, const char* value, int value_length)
{
    if (!style || !name || name_length <= 0) return;
    if (!value || value_length < 0) value_length = 0;
    float x = 0.0f;
    auto number = [&](float* field) {
        // A value that does not start with a number leaves the inherited field alone. A unit after
        // the number is not looked at, so "2px" gives 2.
        if (read_range_number(value, value_length, &x)) *field = x;
    };
    if (equals(name, name_length, "fill")) {
        style->Fill = ParseSvgPaint(value, value_length);
    } else if (equals(name, name_length, "stroke")) {
        style->Stroke = ParseSvgPaint(value, value_length);
    } else if (equals(name, name_length, "opacity")) {
        // Opacity multiplies into the inherited value where the other numbers replace it: a shape
        // with 0.5 inside a group with 0.5 ends at 0.25. This applies the group's opacity to each
        // shape separately.
        if (read_range_number(value, value_length, &x)) style->Opacity *= x;
    } else if (equals(name, name_length, "stroke-width")) {
        number(&style->StrokeWidth);
    } else if (equals(name, name_length, "fill-opacity")) {
        number(&style->FillOpacity);
    } else if (equals(name, name_length, "stroke-miterlimit")) {
        number(&style->MiterLimit);
    } else if (equals(name, name_length, "stroke-opacity")) {
        number(&style->StrokeOpacity);
    } else if (equals(name, name_length, "stroke-linecap")) {
        // The codes stored here are cast straight to LineCap when drawing, and those of the next
        // property to LineJoin, so they must keep the numbering of those enums.
        style->Cap = equals(value, value_length, "round") ? 1 : equals(value, value_length, "square") ? 2 : 0;
    } else if (equals(name, name_length, "stroke-linejoin")) {
        style->Join = equals(value, value_length, "round") ? 1 : equals(value, value_length, "bevel") ? 2 : 0;
    } else if (equals(name, name_length, "fill-rule")) {
        style->FillRule = equals(value, value_length, "evenodd") ? 1 : 0;
    }
}

// Reads one number from NUL-terminated text and moves the caller's cursor past it. On failure the
// cursor may still have moved over leading separators.
bool ParseSvgNumber(const char** cursor, float* out)
{
    if (!cursor || !*cursor) return false;
    Cursor c{*cursor, nullptr};
    const bool ok = read_number(c, out);
    *cursor = c.p;
    return ok;
}

namespace {

// [SECTION] Transform lists

Transform2D multiply(const Transform2D& m, const Transform2D& t)
{
    Transform2D r;
    r.a = m.a * t.a + m.c * t.b;
    r.b = m.b * t.a + m.d * t.b;
    r.c = m.a * t.c + m.c * t.d;
    r.d = m.b * t.c + m.d * t.d;
    r.e = m.a * t.e + m.c * t.f + m.e;
    r.f = m.b * t.e + m.d * t.f + m.f;
    return r;
}

Transform2D transform_function(const char* name, int name_length, const float* v, int count)
{
    Transform2D t;
    constexpr float degrees = 3.14159265358979323846f / 180.0f;
    // An empty argument list gives the default transform; past this line v[0] is known to have
    // been read.
    if (count == 0) return t;
    if (equals(name, name_length, "matrix")) {
        if (count == 6) t = Transform2D{v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (equals(name, name_length, "translate")) {
        t.e = v[0];
        t.f = count == 1 ? 0.0f : v[1];
    } else if (equals(name, name_length, "scale")) {
        t.a = v[0];
        t.d = count == 1 ? v[0] : v[1];
    } else if (equals(name, name_length, "rotate")) {
        const float a = v[0] * degrees;
        const Transform2D r{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0.0f, 0.0f};
        if (count == 3) {
            // Moves the centre to the origin, turns, and moves it back. For rotate(90, 10, 0) the
            // point (20, 0) becomes (10, 0), turns to (0, 10) and ends at (10, 10).
            t = multiply(multiply(Transform2D{1, 0, 0, 1, v[1], v[2]}, r), Transform2D{1, 0, 0, 1, -v[1], -v[2]});
        } else {
            t = r;
        }
    } else if (equals(name, name_length, "skewX")) {
        t.c = std::tan(v[0] * degrees);
    } else if (equals(name, name_length, "skewY")) {
        t.b = std::tan(v[0] * degrees);
    }
    return t;
}

// Reads name(arguments) items until the text ends and folds them left to right. In "translate(10)
// scale(2)" the point (1, 0) is scaled to 2 first and then moved to 12, because each new function
// is multiplied on the right.
Transform2D parse_transform_list(const char* s, const char* end)
{
    Transform2D m;
    Cursor c{s, end};
    while (!c.done()) {
        skip_separators(c);
        const char* name = c.p;
        while (is_letter(c.peek())) ++c.p;
        const int name_length = int(c.p - name);
        while (!c.done() && c.peek() != '(') ++c.p;
        if (c.done()) break;
        ++c.p;
        float v[6] = {0, 0, 0, 0, 0, 0};
        int count = 0;
        while (count < 6) {
            skip_separators(c);
            if (c.done() || c.peek() == ')') break;
            if (!read_number(c, &v[count])) {
                // read_number does not move past a character it cannot use, so this step keeps the
                // loop from standing still on it.
                ++c.p;
                continue;
            }
            ++count;
        }
        while (!c.done() && c.peek() != ')') ++c.p;
        if (!c.done()) ++c.p;
        m = multiply(m, transform_function(name, name_length, v, count));
    }
    return m;
}

// [SECTION] Path data

bool read_flag(Cursor& c, bool* out)
{
    skip_separators(c);
    const char f = c.peek();
    if (f != '0' && f != '1') return false;
    *out = f == '1';
    ++c.p;
    return true;
}

bool read_numbers(Cursor& c, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        if (!read_number(c, &out[i])) return false;
    return true;
}

// Stops, keeping what it read, once the path holds more than `limit` points.
bool read_path_data(Cursor c, Path* path, int limit)
{
    ImVec2 cur = path->CurrentPoint();
    ImVec2 start = cur;
    ImVec2 last_cubic = cur, last_quad = cur;
    char command = 0;
    char previous = 0; // 'C' after C or S, 'Q' after Q or T, else another kind
    bool completed = false;
    bool after_close = false;
    for (;;) {
        skip_separators(c);
        if (c.done()) break;
        const char ch = c.peek();
        // Without a new letter the last command repeats with the next arguments, so "L1 1 2 2"
        // draws two lines. Numbers before the first letter make the path invalid.
        if (is_letter(ch)) {
            command = ch;
            ++c.p;
        } else if (command == 0) {
            return false;
        } else if (command == 'Z' || command == 'z') {
            break; // a number cannot follow a close
        }
        const bool relative = command >= 'a' && command <= 'z';
        const ImVec2 base = relative ? cur : ImVec2(0.0f, 0.0f);
        auto at = [&](float x, float y) { return ImVec2(base.x + x, base.y + y); };
        // Clearing bit 0x20 turns an ASCII lower-case letter into its capital, so one switch
        // serves the relative and absolute forms; base has already taken up the difference.
        const char kind = char(command & ~0x20);
        if (kind == 'Z') {
            path->Close();
            cur = start;
            previous = 'Z';
            completed = true;
            after_close = true;
            continue;
        }
        float v[7];
        bool large = false, sweep = false;
        switch (kind) {
        case 'M': case 'L': case 'T':
            if (!read_numbers(c, v, 2)) return completed;
            break;
        case 'H': case 'V':
            if (!read_numbers(c, v, 1)) return completed;
            break;
        case 'C':
            if (!read_numbers(c, v, 6)) return completed;
            break;
        case 'S': case 'Q':
            if (!read_numbers(c, v, 4)) return completed;
            break;
        case 'A':
            // The flags sit between the rotation and the end point, so radii and rotation land in
            // v[0] to v[2] and the end point in v[3] and v[4].
            if (!read_numbers(c, v, 3) || !read_flag(c, &large) || !read_flag(c, &sweep) ||
                !read_numbers(c, v + 3, 2))
                return completed;
            break;
        default:
            return completed;
        }
        // A subpath after a close starts where the closed one did, whatever
        // the path's last point was.
        if (after_close && kind != 'M') path->MoveTo(start);
        after_close = false;
        ImVec2 end;
        switch (kind) {
        case 'M':
            end = at(v[0], v[1]);
            path->MoveTo(end);
            start = end;
            // Further pairs after a move are lines, relative if the move was: "M0 0 10 10" moves
            // to (0, 0) and draws to (10, 10).
            command = relative ? 'l' : 'L';
            previous = 'L';
            break;
        case 'L':
            end = at(v[0], v[1]);
            path->LineTo(end);
            previous = 'L';
            break;
        case 'H':
            end = ImVec2(base.x + v[0], cur.y);
            path->LineTo(end);
            previous = 'L';
            break;
        case 'V':
            end = ImVec2(cur.x, base.y + v[0]);
            path->LineTo(end);
            previous = 'L';
            break;
        case 'C':
            last_cubic = at(v[2], v[3]);
            end = at(v[4], v[5]);
            path->CubicTo(at(v[0], v[1]), last_cubic, end);
            previous = 'C';
            break;
        case 'S': {
            // The first control point mirrors the last curve's second one about the current point:
            // at (10, 0) with (8, 4) before it, it is (12, -4). After any other kind of command
            // there is nothing to mirror, and the current point serves.
            const ImVec2 c1 = previous == 'C' ? ImVec2(2.0f * cur.x - last_cubic.x, 2.0f * cur.y - last_cubic.y) : cur;
            last_cubic = at(v[0], v[1]);
            end = at(v[2], v[3]);
            path->CubicTo(c1, last_cubic, end);
            previous = 'C';
            break;
        }
        case 'Q':
            last_quad = at(v[0], v[1]);
            end = at(v[2], v[3]);
            path->QuadTo(last_quad, end);
            previous = 'Q';
            break;
        case 'T':
            // The mirrored point is stored back, so a run of T commands keeps mirroring from one
            // to the next. After a command other than Q or T the control point is the current
            // point, which makes the first curve of the run straight.
            last_quad = previous == 'Q' ? ImVec2(2.0f * cur.x - last_quad.x, 2.0f * cur.y - last_quad.y) : cur;
            end = at(v[0], v[1]);
            path->QuadTo(last_quad, end);
            previous = 'Q';
            break;
        default: // 'A'
            end = at(v[3], v[4]);
            path->SvgArcTo(large, sweep, end, v[0], v[1], v[2]);
            previous = 'A';
            break;
        }
        cur = end;
        completed = true;
        // Checked after the command, so its points may go past the limit; append_contours makes
        // the exact cut for a document.
        if (path->Points.Size > limit) break;
    }
    return completed;
}

// [SECTION] Tag scanner and elements

struct Attribute {
    const char* Name;
    int NameLength;
    const char* Value;
    const char* ValueEnd;
};

// The style stack has one slot more than this, since slot 0 holds the default style that the
// outermost element inherits.
constexpr int max_depth = 31;
constexpr int max_attributes = 48;

// The element whose content is skipped, with the end tag it waits for.
constexpr const char* skipped_names[4] = {"desc", "defs", "style", "title"};
constexpr const char* skipped_ends[4] = {"</desc>", "</defs>", "</style>", "</title>"};

// One path reused for each element and by SvgDocumentFromPathData, so its memory is kept between
// shapes. Whoever takes it must set the tolerance and clear it first, and its contents last only
// until the next use.
Path& reader_path()
{
    static Path path;
    return path;
}

// The state of one parse. Styles is a stack whose entry at Depth is what the next element
// inherits; Attributes holds pointers into the text for the current tag only and is refilled for
// each. Full is set when the document reaches its point limit and ends the reading.
struct Reader {
    SvgDocument* Doc = nullptr;
    SvgStyle Styles[max_depth + 1];
    int Depth = 0;
    Attribute Attributes[max_attributes];
    int AttributeCount = 0;
    bool SeenSvg = false;
    bool Full = false;
    // Where each skipped element's end tag was last found; once a search
    // fails none lies further on, so no text is searched twice.
    const char* EndFound[4] = {nullptr, nullptr, nullptr, nullptr};
    bool EndMissing[4] = {false, false, false, false};

    const Attribute* find(const char* name) const
    {
        // The first attribute of a name wins when a tag repeats it.
        for (int i = 0; i < AttributeCount; ++i)
            if (equals(Attributes[i].Name, Attributes[i].NameLength, name)) return &Attributes[i];
        return nullptr;
    }
    bool number(const char* name, float* out) const
    {
        const Attribute* a = find(name);
        return a && read_range_number(a->Value, int(a->ValueEnd - a->Value), out);
    }
    float number_or(const char* name, float fallback) const
    {
        float v = fallback;
        return number(name, &v) ? v : fallback;
    }
    float tolerance() const
    {
        // The allowed flattening error follows the size of the drawing. The fixed value used
        // before the svg element is read equals that of the default box: 24 / 1500 = 0.016.
        return SeenSvg ? std::fmax(Doc->ViewBox.z, Doc->ViewBox.w) / 1500.0f : 0.016f;
    }
    const char* end_of_skipped(int which, const char* from)
    {
        if (EndMissing[which]) return nullptr;
        // The remembered place is good as long as it is not behind the reader, which relies on
        // from growing from call to call within one parse.
        if (EndFound[which] && EndFound[which] >= from) return EndFound[which];
        EndFound[which] = std::strstr(from, skipped_ends[which]);
        if (!EndFound[which]) EndMissing[which] = true;
        return EndFound[which];
    }
};

// Splits the text of a style attribute into name and value pairs, such as "fill:red; stroke-width:
// 2", and applies them in order, so a later pair overrides an earlier one. Reading ends when no
// colon is left.
void apply_declarations(SvgStyle* style, const char* s, const char* end)
{
    const char* p = s;
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == ';')) ++p;
        if (p >= end) return;
        const char* name = p;
        const char* colon = p;
        while (colon < end && *colon != ':') ++colon;
        if (colon >= end) return;
        const char* name_end = colon;
        while (name_end > name && name_end[-1] == ' ') --name_end;
        const char* value = colon + 1;
        while (value < end && *value == ' ') ++value;
        const char* value_end = value;
        while (value_end < end && *value_end != ';') ++value_end;
        p = value_end;
        while (value_end > value && value_end[-1] == ' ') --value_end;
        ApplySvgProperty(style, name, int(name_end - name), value, int(value_end - value));
    }
}

// The polyline and polygon "points" list: pairs until a number fails.
void points_geometry(Path& path, const Attribute* a, bool close)
{
    if (!a) return;
    Cursor c{a->Value, a->ValueEnd};
    float x, y;
    if (!read_number(c, &x) || !read_number(c, &y)) return;
    path.MoveTo(ImVec2(x, y));
    while (read_number(c, &x) && read_number(c, &y)) path.LineTo(ImVec2(x, y));
    if (close) path.Close();
}

void rect_geometry(Path& path, const Reader& r)
{
    const float x = r.number_or("x", 0.0f), y = r.number_or("y", 0.0f);
    const float w = r.number_or("width", 0.0f), h = r.number_or("height", 0.0f);
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    float rx = -1.0f, ry = -1.0f;
    const bool has_rx = r.number("rx", &rx) && rx >= 0.0f;
    const bool has_ry = r.number("ry", &ry) && ry >= 0.0f;
    // A missing or negative radius takes the value of the other one, and both are 0 when neither
    // is usable. This copy must come before the limiting below: width 10, height 40 and rx 8 give
    // rx 5 but ry 8.
    if (!has_rx) rx = has_ry ? ry : 0.0f;
    if (!has_ry) ry = has_rx ? rx : 0.0f;
    rx = std::fmin(rx, w * 0.5f);
    ry = std::fmin(ry, h * 0.5f);
    if (!(rx > 0.0f) || !(ry > 0.0f)) {
        path.RoundRect(ImVec2(x, y), ImVec2(x + w, y + h), 0.0f);
        return;
    }
    // Goes clockwise on screen from the end of the top left corner, each side followed by its
    // corner arc. The radii are at most half the sides, so a straight side can shrink to nothing
    // but not run backwards.
    path.MoveTo(ImVec2(x + rx, y));
    path.LineTo(ImVec2(x + w - rx, y));
    path.SvgArcTo(false, true, ImVec2(x + w, y + ry), rx, ry, 0.0f);
    path.LineTo(ImVec2(x + w, y + h - ry));
    path.SvgArcTo(false, true, ImVec2(x + w - rx, y + h), rx, ry, 0.0f);
    path.LineTo(ImVec2(x + rx, y + h));
    path.SvgArcTo(false, true, ImVec2(x, y + h - ry), rx, ry, 0.0f);
    path.LineTo(ImVec2(x, y + ry));
    path.SvgArcTo(false, true, ImVec2(x + rx, y), rx, ry, 0.0f);
    path.Close();
}

void svg_element(Reader& r)
{
    // Only the outermost svg element sets the view box; one nested inside changes nothing here.
    if (r.SeenSvg) return;
    r.SeenSvg = true;
    SvgDocument& doc = *r.Doc;
    if (const Attribute* a = r.find("viewBox")) {
        Cursor c{a->Value, a->ValueEnd};
        float v[4];
        // The width and height must be positive because DrawSvg divides by them. A view box that
        // fails this falls back to the width and height attributes, and each of those to 24.
        if (read_numbers(c, v, 4) && v[2] > 0.0f && v[3] > 0.0f) {
            doc.ViewBox = ImVec4(v[0], v[1], v[2], v[3]);
            return;
        }
    }
    float w = 24.0f, h = 24.0f;
    if (!r.number("width", &w) || !(w > 0.0f)) w = 24.0f;
    if (!r.number("height", &h) || !(h > 0.0f)) h = 24.0f;
    doc.ViewBox = ImVec4(0.0f, 0.0f, w, h);
}

void geometry(Reader& r, const char* name, int n, Path& path)
{
    if (equals(name, n, "svg")) {
        svg_element(r);
    } else if (equals(name, n, "path")) {
        if (const Attribute* a = r.find("d")) {
            // What the document can still hold. The result of the call is not needed: a path with
            // an error in it is drawn up to that error.
            const int budget = max_svg_points - r.Doc->Points.Size;
            read_path_data(Cursor{a->Value, a->ValueEnd}, &path, budget);
        }
    } else if (equals(name, n, "rect")) {
        rect_geometry(path, r);
    } else if (equals(name, n, "circle")) {
        const Attribute* a = r.find("r");
        float radius = 0.0f;
        if (a && read_range_number(a->Value, int(a->ValueEnd - a->Value), &radius) && radius > 0.0f)
            path.Circle(ImVec2(r.number_or("cx", 0.0f), r.number_or("cy", 0.0f)), radius);
    } else if (equals(name, n, "ellipse")) {
        const float rx = r.number_or("rx", 0.0f), ry = r.number_or("ry", 0.0f);
        if (rx > 0.0f && ry > 0.0f)
            path.Ellipse(ImVec2(r.number_or("cx", 0.0f), r.number_or("cy", 0.0f)), ImVec2(rx, ry));
    } else if (equals(name, n, "line")) {
        path.MoveTo(ImVec2(r.number_or("x1", 0.0f), r.number_or("y1", 0.0f)));
        path.LineTo(ImVec2(r.number_or("x2", 0.0f), r.number_or("y2", 0.0f)));
    } else if (equals(name, n, "polyline")) {
        points_geometry(path, r.find("points"), false);
    } else if (equals(name, n, "polygon")) {
        points_geometry(path, r.find("points"), true);
    }
}

// Merges the paint with both opacities into one colour, where 0 means nothing to paint. A paint
// that was not given is black for a fill and absent for a stroke.
ImU32 resolve_paint(const SvgPaint& paint, float opacity, float own_opacity, bool is_fill)
{
    if (paint.Specified && paint.None) return 0;
    if (!paint.Specified && !is_fill) return 0;
    ImU32 base = IM_COL32_BLACK;
    // White stands in for the current colour; what matters is its alpha, which carries the
    // opacities on to draw_colour.
    if (paint.Specified) base = paint.CurrentColor ? IM_COL32_WHITE : paint.Color;
    const double alpha = double((base >> IM_COL32_A_SHIFT) & 0xFF) * double(opacity) * double(own_opacity);
    return (base & ~IM_COL32_A_MASK) | (ImU32(alpha_byte(alpha)) << IM_COL32_A_SHIFT);
}

// The path's contours mapped through t, cut where the document is full.
void append_contours(SvgDocument& doc, const Path& path, const Transform2D& t)
{
    for (int c = 0; c < path.ContourCount() && doc.Points.Size < max_svg_points; ++c) {
        doc.ContourStarts.push_back(doc.Points.Size);
        doc.ContourClosed.push_back(path.ContourClosed[c]);
        const ImVec2* p = path.Points.Data + path.ContourStarts[c];
        int n = path.ContourSize(c);
        if (n > max_svg_points - doc.Points.Size) n = max_svg_points - doc.Points.Size;
        // Makes room for the whole contour at once, while the growth rule of ImVector keeps many
        // small contours from each causing a reallocation.
        if (doc.Points.Size + n > doc.Points.Capacity) doc.Points.reserve(doc.Points._grow_capacity(doc.Points.Size + n));
        for (int i = 0; i < n; ++i)
            doc.Points.push_back(ImVec2(t.a * p[i].x + t.c * p[i].y + t.e, t.b * p[i].x + t.d * p[i].y + t.f));
    }
}

// Appends the path's contours, mapped, and one shape; false once the
// document is full, which ends the reading.
bool emit_shape(SvgDocument& doc, const Path& path, const SvgStyle& st)
{
    const Transform2D& t = st.Transform;
    const int first = doc.ContourStarts.Size;
    append_contours(doc, path, t);
    SvgShape shape;
    shape.FirstContour = first;
    shape.ContourCount = doc.ContourStarts.Size - first;
    shape.FillColor = resolve_paint(st.Fill, st.Opacity, st.FillOpacity, true);
    shape.FillCurrentColor = st.Fill.Specified && !st.Fill.None && st.Fill.CurrentColor;
    shape.StrokeColor = resolve_paint(st.Stroke, st.Opacity, st.StrokeOpacity, false);
    shape.StrokeCurrentColor = st.Stroke.Specified && !st.Stroke.None && st.Stroke.CurrentColor;
    const double det = std::fabs(double(t.a) * double(t.d) - double(t.b) * double(t.c));
    // A stroke has a single width, so an uneven scale is averaged through the area it covers:
    // scale(2, 8) has determinant 16 and widens the stroke by 4. The absolute value keeps mirrored
    // shapes from giving a negative root.
    shape.StrokeWidth = to_float(double(st.StrokeWidth) * std::sqrt(det));
    shape.MiterLimit = st.MiterLimit;
    shape.Cap = st.Cap;
    shape.Join = st.Join;
    shape.FillRule = st.FillRule;
    if (shape.ContourCount > 0) doc.Shapes.push_back(shape);
    return doc.Points.Size < max_svg_points;
}

// Everything a start tag does at its '>'. Returns where reading goes on.
const char* start_tag(Reader& r, const char* name, int name_length, bool self_closing, const char* after)
{
    // A copy of the parent's style, so what this element sets reaches its own children and not its
    // siblings.
    SvgStyle st = r.Styles[r.Depth];
    for (int i = 0; i < r.AttributeCount; ++i) {
        const Attribute& a = r.Attributes[i];
        if (equals(a.Name, a.NameLength, "style"))
            apply_declarations(&st, a.Value, a.ValueEnd);
        else if (equals(a.Name, a.NameLength, "transform"))
            st.Transform = multiply(st.Transform, parse_transform_list(a.Value, a.ValueEnd));
        else
            ApplySvgProperty(&st, a.Name, a.NameLength, a.Value, int(a.ValueEnd - a.Value));
    }
    Path& path = reader_path();
    path.Tolerance = r.tolerance();
    path.Clear();
    geometry(r, name, name_length, path);
    if (path.Points.Size > 0 && !emit_shape(*r.Doc, path, st)) r.Full = true;
    // A self-closed element has no content and no end tag, so it must neither push a style nor
    // start a skip.
    if (self_closing) return after;
    if (r.Depth < max_depth) r.Styles[++r.Depth] = st;
    for (int k = 0; k < 4; ++k)
        if (equals(name, name_length, skipped_names[k])) {
            // Reading goes on at the end tag and not after it, so that ParseSvg sees the tag and
            // takes back the level pushed above. When there is no end tag, the content is read
            // like any other.
            const char* end = r.end_of_skipped(k, after);
            return end ? end : after;
        }
    return after;
}

} // namespace

void SvgDocument::Clear()
{
    ViewBox = ImVec4(0.0f, 0.0f, 24.0f, 24.0f);
    Points.clear();
    ContourStarts.clear();
    ContourClosed.clear();
    Shapes.clear();
}

// Scans the text once from tag to tag. Each start tag has its attributes collected and goes to
// start_tag, which adds to the document and says where to go on. A tag that is cut off, an
// attribute value without quotes or a text without an svg element clears the document and returns
// false; reaching the point limit keeps what was read and returns true.
bool ParseSvg(const char* text, SvgDocument* doc)
{
    if (!doc) return false;
    doc->Clear();
    if (!text) return false;
    static Reader reader; // 32 styles and 48 attributes: kept off the stack
    Reader& r = reader;
    r = Reader{};
    r.Doc = doc;
    const char* p = text;
    for (;;) {
        p = std::strchr(p, '<');
        if (!p) break;
        // Comments are tested before other markup because they may hold '>' characters, at which
        // the general case below would stop.
        if (std::strncmp(p, "<!--", 4) == 0) {
            const char* q = std::strstr(p + 4, "-->");
            if (!q) break;
            p = q + 3;
            continue;
        }
        if (p[1] == '!' || p[1] == '?' || p[1] == '/') {
            // The test for 0 keeps stray end tags from taking the style stack below its first
            // entry.
            if (p[1] == '/' && r.Depth > 0) --r.Depth;
            const char* q = std::strchr(p + 2, '>');
            if (!q) break;
            p = q + 1;
            continue;
        }
        const char* name = p + 1;
        const char* q = name;
        while (*q && !is_separator(*q) && *q != '/' && *q != '>') ++q;
        const int name_length = int(q - name);
        r.AttributeCount = 0;
        bool self_closing = false;
        bool failed = false;
        for (;;) {
            const char c = *q;
            if (c == 0) {
                failed = true;
                break;
            }
            if (is_separator(c)) {
                ++q;
                continue;
            }
            if (c == '/') {
                self_closing = true;
                ++q;
                continue;
            }
            if (c == '>') {
                ++q;
                break;
            }
            const char* attribute = q;
            while (*q && !is_separator(*q) && *q != '/' && *q != '=' && *q != '>') ++q;
            const int attribute_length = int(q - attribute);
            while (is_separator(*q)) ++q;
            // A name without a value is dropped and the scan goes on from where it stands.
            if (*q != '=') continue;
            ++q;
            while (is_separator(*q)) ++q;
            const char quote = *q;
            if (quote != '"' && quote != '\'') {
                failed = true;
                break;
            }
            // The value runs to the matching quote, so '>' and the other kind of quote may appear
            // inside it. It is kept as pointers into the text, with no copy and no decoding.
            const char* value = ++q;
            while (*q && *q != quote) ++q;
            if (*q == 0) {
                failed = true;
                break;
            }
            // Attributes past the limit are still scanned, so the end of the tag is found
            // correctly, but they are not stored.
            if (r.AttributeCount < max_attributes)
                r.Attributes[r.AttributeCount++] = Attribute{attribute, attribute_length, value, q};
            ++q;
        }
        if (failed) {
            doc->Clear();
            return false;
        }
        p = start_tag(r, name, name_length, self_closing, q);
        if (r.Full) break;
    }
    if (!r.SeenSvg) {
        doc->Clear();
        return false;
    }
    return true;
}

// Appends to the caller's path without clearing it, and starts from its current point; flattening
// follows the tolerance that path already has.
bool ParseSvgPathData(const char* d, Path* path)
{
    if (!d || !path) return false;
    return read_path_data(Cursor{d, nullptr}, path, max_svg_points);
}

// Builds a document with one shape from bare path data. The look comes from style, whose contour
// range is replaced to cover all that was read. On failure with a non-null doc, the document has
// no shapes but keeps the given view box.
bool SvgDocumentFromPathData(const char* d, SvgDocument* doc, const SvgShape& style, const ImVec4& view_box)
{
    if (!doc) return false;
    doc->Clear();
    doc->ViewBox = view_box;
    if (!d) return false;
    Path& path = reader_path();
    path.Tolerance = std::fmax(view_box.z, view_box.w) / 1500.0f;
    path.Clear();
    if (!read_path_data(Cursor{d, nullptr}, &path, max_svg_points) || path.Points.Size == 0) return false;
    append_contours(*doc, path, Transform2D{});
    SvgShape shape = style;
    shape.FirstContour = 0;
    shape.ContourCount = doc->ContourStarts.Size;
    doc->Shapes.push_back(shape);
    return true;
}

// [SECTION] Drawing

namespace {

// Kept apart from StrokeScratch, since the fill and stroke calls work in those lists while they
// read the points held here.
struct DrawScratch {
    ImVector<ImVec2> Points;
    ImVector<const ImVec2*> Contours;
    ImVector<int> Counts;
};

DrawScratch& draw_scratch()
{
    static DrawScratch scratch;
    return scratch;
}

// For the current colour the stored alpha acts as a factor on the caller's: a shape at half
// opacity stores 128, and a caller's alpha of 200 becomes 200 * 128 / 255, about 100. Other
// colours keep their own alpha, and params.Opacity applies to both.
ImU32 draw_colour(ImU32 own, bool current, const SvgDrawParams& params)
{
    const ImU32 base = current ? params.Color : own;
    double alpha = double((base >> IM_COL32_A_SHIFT) & 0xFF);
    if (current) alpha *= double((own >> IM_COL32_A_SHIFT) & 0xFF) / 255.0;
    alpha *= double(params.Opacity);
    return (base & ~IM_COL32_A_MASK) | (ImU32(alpha_byte(alpha)) << IM_COL32_A_SHIFT);
}

} // namespace

void DrawSvg(ImDrawList* list, const SvgDocument& doc, const ImVec2& pos, const ImVec2& size,
             const SvgDrawParams& params, DrawWork* work)
{
    DrawWork own;
    own.Budget = max_svg_draw_steps;
    // Without shared work from the caller, this one drawing gets a budget of its own, used by all
    // its fills and strokes together.
    if (!work) work = &own;
    if (!list || doc.Shapes.Size == 0 || !(size.x > 0.0f) || !(size.y > 0.0f)) return;
    const ImVec4& vb = doc.ViewBox;
    // The smaller ratio fits the whole view box inside size without distortion, and the offset
    // centres it. A box of 24 by 24 in 48 by 96 gives a scale of 2 and 24 pixels free above and
    // below.
    const float s = std::fmin(size.x / vb.z, size.y / vb.w);
    if (!(s > 0.0f) || !std::isfinite(s)) return;
    ImVec2 offset(pos.x + (size.x - vb.z * s) * 0.5f - vb.x * s, pos.y + (size.y - vb.w * s) * 0.5f - vb.y * s);
    // Only the offset is rounded to whole pixels, not the scale, so edges meet the pixel grid
    // where their scaled coordinates are whole.
    if (params.Snap) offset = ImVec2(std::floor(offset.x + 0.5f), std::floor(offset.y + 0.5f));
    DrawScratch& sc = draw_scratch();
    for (const SvgShape& shape : doc.Shapes) {
        const int last = shape.FirstContour + shape.ContourCount;
        if (shape.FirstContour < 0 || shape.ContourCount <= 0 || last > doc.ContourStarts.Size) continue;
        sc.Points.resize(0);
        sc.Counts.resize(0);
        sc.Contours.resize(0);
        for (int c = shape.FirstContour; c < last; ++c) {
            const int n = doc.ContourSize(c);
            const ImVec2* p = doc.Points.Data + doc.ContourStarts[c];
            for (int i = 0; i < n; ++i) sc.Points.push_back(ImVec2(p[i].x * s + offset.x, p[i].y * s + offset.y));
            sc.Counts.push_back(n);
        }
        // The pointers are taken only after all points are in, because push_back may move the list
        // and leave earlier pointers dangling.
        int at = 0;
        for (int k = 0; k < sc.Counts.Size; ++k) {
            sc.Contours.push_back(sc.Points.Data + at);
            at += sc.Counts[k];
        }
        // The fill goes first so that the stroke lies over its edge. All contours go in one call,
        // as the fill rule needs them together to find the holes.
        if ((shape.FillColor >> IM_COL32_A_SHIFT) & 0xFF)
            FillPolygons(list, sc.Contours.Data, sc.Counts.Data, sc.Contours.Size,
                         draw_colour(shape.FillColor, shape.FillCurrentColor != 0, params),
                         FillRule(shape.FillRule), work);
        if (((shape.StrokeColor >> IM_COL32_A_SHIFT) & 0xFF) && shape.StrokeWidth > 0.0f) {
            StrokeStyle style;
            style.Color = draw_colour(shape.StrokeColor, shape.StrokeCurrentColor != 0, params);
            // The stored width is in view box units: a width of 2 in a box of 24 drawn at 48
            // pixels is 4 pixels before the caller's factor.
            style.Width = shape.StrokeWidth * s * params.StrokeWidthScale;
            style.Cap = LineCap(shape.Cap);
            style.Join = LineJoin(shape.Join);
            style.MiterLimit = shape.MiterLimit;
            style.Color2 = 0;
            style.TrimStart = 0.0f;
            style.TrimEnd = params.TrimEnd;
            // Strokes are drawn contour by contour, so the trim applies to each one's own length:
            // a TrimEnd of 0.5 shows the first half of every contour.
            for (int k = 0; k < sc.Counts.Size; ++k)
                StrokePolyline(list, sc.Contours[k], sc.Counts[k], style,
                               doc.ContourClosed[shape.FirstContour + k] != 0, work);
        }
    }
}

void SvgImage(const SvgDocument& doc, const ImVec2& size, ImU32 colour)
{
    // Read before Dummy, which moves the layout cursor on. Dummy also takes up the space when the
    // image is scrolled out of view, so the layout does not change with visibility.
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::Dummy(size);
    if (!ImGui::IsItemVisible()) return;
    SvgDrawParams params;
    params.Color = colour ? colour : ImGui::GetColorU32(ImGuiCol_Text);
    DrawSvg(ImGui::GetWindowDrawList(), doc, pos, size, params);
}

} // namespace TlnGui
