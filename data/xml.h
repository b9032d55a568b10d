// A small XML element reader for Corvane's table files: elements,
// attributes in single or double quotes, character data, comments,
// processing instructions and a DOCTYPE skipped, the five named entities
// and numeric character references decoded. No DTD, no namespaces.
//
// Bounded by the input: elements nest at most xml_max_depth deep. Pure;
// any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cv1::data {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text; // character data directly inside, trimmed
    std::vector<XmlElement> children;

    // The attribute's value; null when it is missing. Names compare without
    // regard to ASCII case.
    const std::string* attribute(std::string_view attribute_name) const;
};

inline constexpr int xml_max_depth = 64;

// The root element, or none with the line of the first fault.
std::optional<XmlElement> parse_xml(std::string_view text, int* error_line = nullptr);

} // namespace cv1::data
