#pragma once
// Checks of picture and font files before they are used: what --check reports and what keeps a
// damaged or oversized file from reaching the rasteriser or the font library. Each returns false
// with the reason (a sentence without the file's name) when the file must not be used.

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// Limits on one SVG picture. Our own art is far below them (the largest is some 11 KB with some
// 200 elements); past them a picture would take seconds to rasterise at a window's size.
struct PictureLimits {
    static constexpr size_t kMostBytes = 2u << 20;
    static constexpr size_t kMostElements = 20000;
};

// An SVG document: no larger than the limits, its root element's width and height (where given)
// above 0, its elements well formed and closed, no stray text between them, and something to
// draw.
bool ProbeSvg(std::string_view document, std::string& error);

// A TrueType or OpenType font: its table directory inside the file, the tables a font needs
// there, and its header's magic number.
bool ProbeFont(std::string_view bytes, std::string& error);

}  // namespace Platform
