/*
 * Scans raw SVG and font bytes and stops at the first thing it turns down, leaving the reason in
 * error. The SVG probe walks the document once from '<' to '<' with a stack of open element names;
 * these are views into the document's own bytes, so no tree is built. The font probe checks the
 * big-endian table directory and then looks inside a single table, head. The helpers classify
 * characters, find attributes and decode integers without keeping state, and the integer readers
 * rely on the probe having checked the length first.
 */
#include "platform/assets/AssetProbe.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Platform {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes from 0x80 up count as name characters, so UTF-8 names pass without being decoded. The cast
// matters where plain char is signed: such bytes would be negative there and fail the comparison.
bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameCharacter(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The value of attribute `name` in a start tag's text (after the element's name); false when
// the tag has none.
bool Attribute(std::string_view tag, std::string_view name, std::string_view& value) {
    // Steps over whole attributes, so a name that merely occurs inside another attribute's value
    // is not matched. The search ends at the first attribute without '=' and a quoted value, and
    // attributes after it are not looked at.
    size_t at = 0;
    while (at < tag.size()) {
        // An empty element's tag text still ends in '/', so that is skipped like a space.
        while (at < tag.size() && (IsSpace(tag[at]) || tag[at] == '/'))
            ++at;
        size_t nameStart = at;
        while (at < tag.size() && IsNameCharacter(tag[at]))
            ++at;
        std::string_view found = tag.substr(nameStart, at - nameStart);
        while (at < tag.size() && IsSpace(tag[at]))
            ++at;
        if (found.empty() || at >= tag.size() || tag[at] != '=')
            return false;
        ++at;
        while (at < tag.size() && IsSpace(tag[at]))
            ++at;
        if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\''))
            return false;
        // The value runs to the same kind of quote that opened it; the other kind may stand
        // inside.
        size_t end = tag.find(tag[at], at + 1);
        if (end == std::string_view::npos)
            return false;
        if (found == name) {
            value = tag.substr(at + 1, end - at - 1);
            return true;
        }
        at = end + 1;
    }
    return false;
}

// A length as the rasteriser reads it: a number, then perhaps a unit.
bool PositiveLength(std::string_view value) {
    // strtod needs a terminated string, which a view into the document is not. It stops at the
    // unit, so "64px" gives 64, and it also takes "inf" and "nan", which the finiteness test
    // refuses.
    std::string text(value);
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    return end != text.c_str() && std::isfinite(number) && number > 0;
}

// Elements whose text is their content; elsewhere text between elements is junk.
bool HoldsText(std::string_view name) {
    for (std::string_view n :
         {"text", "tspan", "textPath", "style", "title", "desc", "script", "metadata"})
        if (name == n)
            return true;
    return false;
}

bool Draws(std::string_view name) {
    for (std::string_view n : {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon",
                               "text", "image", "use"})
        if (name == n)
            return true;
    return false;
}

bool Junk(std::string_view text) {
    for (char c : text)
        if (!IsSpace(c))
            return true;
    return false;
}

// Going through uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher
// bits. Neither reader checks bounds: at + 3 here, and at + 1 in Be16, must lie inside b.
uint32_t Be32(std::string_view b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

uint16_t Be16(std::string_view b, size_t at) {
    return static_cast<uint16_t>((uint8_t(b[at]) << 8) | uint8_t(b[at + 1]));
}

}  // namespace

bool ProbeSvg(std::string_view doc, std::string& error) {
    if (doc.size() > PictureLimits::kMostBytes) {
        error = "the picture is " + std::to_string(doc.size()) + " bytes, more than the " +
                std::to_string(PictureLimits::kMostBytes) + " a picture may have";
        return false;
    }
    std::vector<std::string_view> open;  // the elements not closed yet
    size_t elements = 0, drawn = 0;
    // rootSeen is set by the first element, rootClosed once the stack is empty again; from then on
    // another element is an error.
    bool rootSeen = false, rootClosed = false;
    size_t at = 0;
    while (at < doc.size()) {
        size_t lt = doc.find('<', at);
        std::string_view text =
            doc.substr(at, lt == std::string_view::npos ? doc.size() - at : lt - at);
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20 && !IsSpace(c)) {
                error = "the picture has bytes that are not text";
                return false;
            }
        // Only the innermost open element decides: words directly in a g are junk, while the same
        // words in a text element inside that g are content.
        if (Junk(text) && (open.empty() || !HoldsText(open.back()))) {
            error = "the picture has stray text " +
                    (open.empty() ? std::string("outside its svg element")
                                  : "in its " + std::string(open.back()) + " element");
            return false;
        }
        if (lt == std::string_view::npos)
            break;
        std::string_view rest = doc.substr(lt);
        // Moves at past the next occurrence of end. If there is none, at stays put and the markup
        // falls through to the check below, where an unfinished "<!" or "<?" is reported as a '<'
        // that starts no element.
        auto skipTo = [&](std::string_view end) {
            size_t found = doc.find(end, lt);
            if (found == std::string_view::npos)
                return false;
            at = found + end.size();
            return true;
        };
        // The bare "<!" is tested after comments and CDATA, since it matches their openings too
        // and would end them at their first '>'.
        bool skipped = true;
        if (rest.substr(0, 4) == "<!--")
            skipped = skipTo("-->");
        else if (rest.substr(0, 9) == "<![CDATA[")
            skipped = skipTo("]]>");
        else if (rest.substr(0, 2) == "<?")
            skipped = skipTo("?>");
        else if (rest.substr(0, 2) == "<!")
            skipped = skipTo(">");
        else
            skipped = false;
        if (skipped)
            continue;
        if (rest.size() < 2 || (rest[1] != '/' && !IsNameStart(rest[1]))) {
            error = "the picture has a '<' that starts no element";
            return false;
        }
        // The tag's end: the first '>' outside quotes.
        size_t end = 1;
        // Holds the quote character the scan is inside, or 0, so the '>' in id="a>b" does not end
        // the tag.
        char quote = 0;
        for (; end < rest.size(); ++end) {
            char c = rest[end];
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            } else if (c == '<') {
                // A '<' outside quotes means the tag before it never ended, as in "<rect <g>".
                error = "the picture has an element cut short";
                return false;
            }
        }
        if (end >= rest.size()) {
            error = "the picture ends inside an element's tag";
            return false;
        }
        // The character after '<' was checked above, so end is at least 2 and tag has a character
        // for tag[0] and tag.back() to read.
        std::string_view tag = rest.substr(1, end - 1);
        at = lt + end + 1;
        if (tag[0] == '/') {
            std::string_view name = tag.substr(1);
            while (!name.empty() && IsSpace(name.back()))
                name.remove_suffix(1);
            if (open.empty() || open.back() != name) {
                error = "the picture closes " + std::string(name) + " where " +
                        (open.empty() ? std::string("nothing is open")
                                      : std::string(open.back()) + " is open");
                return false;
            }
            open.pop_back();
            // Every other element nests in the root, so the stack empties only when the svg
            // element itself closes.
            rootClosed = open.empty();
            continue;
        }
        size_t nameEnd = 0;
        while (nameEnd < tag.size() && IsNameCharacter(tag[nameEnd]))
            ++nameEnd;
        std::string_view name = tag.substr(0, nameEnd);
        bool empty = tag.back() == '/';
        if (rootClosed || (!rootSeen && name != "svg")) {
            error = rootClosed
                        ? "the picture has elements after its svg element"
                        : "the picture's first element is " + std::string(name) + ", not svg";
            return false;
        }
        if (!rootSeen) {
            rootSeen = true;
            std::string_view value;
            for (std::string_view side : {"width", "height"})
                if (Attribute(tag.substr(nameEnd), side, value) && !PositiveLength(value)) {
                    error = "the svg element's " + std::string(side) + " is \"" +
                            std::string(value) + "\": it must be above 0";
                    return false;
                }
        }
        // The root counts too. Exactly kMostElements elements pass; the next one fails.
        if (++elements > PictureLimits::kMostElements) {
            error = "the picture has more than " + std::to_string(PictureLimits::kMostElements) +
                    " elements";
            return false;
        }
        drawn += Draws(name);
        // An empty element never goes on the stack. If it is the root, as in "<svg/>", the
        // document's element is closed at once.
        if (!empty)
            open.push_back(name);
        else
            rootClosed = open.empty();
    }
    // This test comes first because a document without elements also leaves the stack empty and
    // would pass the next one.
    if (!rootSeen) {
        error = "the picture has no svg element";
        return false;
    }
    if (!open.empty()) {
        error = "the picture ends before its " + std::string(open.back()) + " element is closed";
        return false;
    }
    if (drawn == 0) {
        error = "the picture has nothing to draw";
        return false;
    }
    return true;
}

bool ProbeFont(std::string_view b, std::string& error) {
    if (b.size() < 12) {
        error = "the font is too short to be one";
        return false;
    }
    uint32_t kind = Be32(b, 0);
    if (kind == 0x74746366)  // "ttcf": a collection; its fonts are checked by the library
        return true;
    if (kind != 0x00010000 && kind != 0x74727565 /* true */ && kind != 0x4F54544F /* OTTO */) {
        error = "not a TrueType or OpenType font";
        return false;
    }
    size_t tables = Be16(b, 4);
    // The directory takes 12 bytes plus 16 for each table, so 10 tables need 172 bytes. Passing
    // this test keeps the reads of every entry below inside b.
    if (tables == 0 || 12 + tables * 16 > b.size()) {
        error = "the font's table directory runs past its end";
        return false;
    }
    // has[n] records that needed[n] was found. The first five are required of every font checked
    // here; after them come glyf and loca, which count only together, or "CFF " alone. Tags are
    // four bytes long, hence the space in "CFF ".
    bool has[8] = {};
    const char* needed[] = {"cmap", "head", "hhea", "hmtx", "maxp", "glyf", "loca", "CFF "};
    for (size_t i = 0; i < tables; ++i) {
        size_t entry = 12 + i * 16;
        std::string_view tag = b.substr(entry, 4);
        // Held in 64 bits so the sum cannot wrap: 0xFFFFFFF0 + 0x20 would be 0x10 in 32 bits and
        // seem to fit.
        uint64_t offset = Be32(b, entry + 8), length = Be32(b, entry + 12);
        if (offset + length > b.size()) {
            error = "the font's " + std::string(tag) + " table runs past its end (cut short?)";
            return false;
        }
        for (size_t n = 0; n < 8; ++n)
            if (tag == needed[n])
                has[n] = true;
        // The length test runs first, so the number at offset 12 is read only when the table,
        // already known to end inside b, is long enough to hold it.
        if (tag == "head" &&
            (length < 54 || Be32(b, static_cast<size_t>(offset) + 12) != 0x5F0F3CF5)) {
            error = "the font's head table is damaged";
            return false;
        }
    }
    for (size_t n = 0; n < 5; ++n)
        if (!has[n]) {
            error = std::string("the font has no ") + needed[n] + " table";
            return false;
        }
    if (!(has[5] && has[6]) && !has[7]) {
        error = "the font has no outlines (glyf and loca, or CFF)";
        return false;
    }
    return true;
}

}  // namespace Platform
