/*
 * Encodes a surface as PNG into memory and only then opens the target file, so a failed encode
 * leaves an existing file as it was. SDL_image writes through a custom stream whose callbacks
 * append to a vector owned by SavePngFile.
 */
#include "platform/sdl/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <errno.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace Platform {
namespace {

// An SDL stream that appends what is written to a byte vector.
std::vector<unsigned char>& BytesOf(SDL_RWops* rw) {
    return *static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
}

size_t SDLCALL WriteBytes(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    // Returns whole items, not bytes, as SDL expects: size 4 and count 10 append 40 bytes and
    // return 10.
    if (size == 0 || count == 0)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    BytesOf(rw).insert(BytesOf(rw).end(), bytes, bytes + size * count);
    return count;
}

size_t SDLCALL ReadNothing(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

Sint64 SDLCALL SizeOf(SDL_RWops* rw) {
    return static_cast<Sint64>(BytesOf(rw).size());
}

Sint64 SDLCALL SeekEnd(SDL_RWops* rw, Sint64 offset, int whence) {
    // Only appending is supported: the position is always the end.
    if (offset != 0 && whence != RW_SEEK_END)
        return -1;
    return static_cast<Sint64>(BytesOf(rw).size());
}

int SDLCALL CloseStream(SDL_RWops* rw) {
    // Frees only the stream; the vector belongs to SavePngFile and is still needed after the
    // close.
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

bool SavePngFile(SDL_Surface* surface, const std::string& file, std::string& error) {
    std::vector<unsigned char> bytes;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        error = "out of memory";
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = SizeOf;
    rw->seek = SeekEnd;
    rw->read = ReadNothing;
    rw->write = WriteBytes;
    rw->close = CloseStream;
    // The 1 makes SDL_image close the stream itself, so rw must not be used afterwards.
    if (IMG_SavePNG_RW(surface, rw, 1) != 0 || bytes.empty()) {
        error = std::string("cannot encode the picture: ") + IMG_GetError();
        return false;
    }
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        error = std::strerror(errno);
        return false;
    }
    // Cleared so that an older error is not reported for a short write.
    errno = 0;
    bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
    // Saved before fclose, which may change errno.
    int writeError = errno;
    // Closed even after a failed write; buffered data can also fail here, so success needs both.
    bool closed = std::fclose(out) == 0;
    if (!closed && writeError == 0)
        writeError = errno;
    if (written && closed)
        return true;
    error = std::string("written only in part: ") +
            (writeError ? std::strerror(writeError) : "a write failed");
    return false;
}

}  // namespace Platform
