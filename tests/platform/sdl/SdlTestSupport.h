#pragma once
// Shared by the desktop backend's tests: SDL's dummy drivers, a scratch folder, and reading the
// pixels of a saved screenshot with y up, as the game counts.

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace SdlTesting {

// No display and no sound card needed.
inline void UseDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Made on first use, removed when the test process ends.
inline std::filesystem::path ScratchFolder() {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("clinic_sdl_test_" + std::to_string(getpid()));
    static struct Cleaner {
        ~Cleaner() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleaner;
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string WriteFile(const std::string& name, const std::string& text) {
    auto path = ScratchFolder() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A PNG read back, with pixel rows counted from the bottom.
class Picture {
public:
    explicit Picture(const std::string& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (loaded) {
            _surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() {
        if (_surface)
            SDL_FreeSurface(_surface);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool Ok() const { return _surface != nullptr; }
    int Width() const { return _surface ? _surface->w : 0; }
    int Height() const { return _surface ? _surface->h : 0; }
    Rgb At(int x, int yUp) const {
        int y = _surface->h - 1 - yUp;
        Uint32 p = static_cast<const Uint32*>(_surface->pixels)[y * (_surface->pitch / 4) + x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                static_cast<int>(p & 0xFF)};
    }

private:
    SDL_Surface* _surface = nullptr;
};

inline bool Near(Rgb a, Rgb b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::string Show(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

}  // namespace SdlTesting
