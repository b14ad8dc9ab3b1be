#pragma once
// Writes a surface as a PNG file and says whether all of it reached the file: the picture is
// encoded in memory, then written with every write, the flush and the close checked, so that a
// full disk or a file-size limit is a failure rather than a truncated file.

#include <string>

struct SDL_Surface;

namespace Platform {

// False, with the reason in `error`, when the file could not be written whole.
bool SavePngFile(SDL_Surface* surface, const std::string& file, std::string& error);

}  // namespace Platform
