#include "platform/sdl/SvgRaster.h"

#include <SDL.h>
#include <nanosvg.h>
#include <nanosvgrast.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace Platform {
namespace {

// Fewest rows a band makes, so that a slice always moves the raster on.
constexpr int kLeastRows = 2;
// Rows of a raster's first band in a slice, before its own cost is known.
constexpr int kProbeRows = 8;

}  // namespace

// A guess (40 ns a pixel) until the first band is timed.
std::atomic<double> SvgRaster::s_secondsPerPixel{40e-9};

SvgRaster::SvgRaster(const std::string& bytes, int width, int height)
    : _width(width), _height(height) {
    if (width <= 0 || height <= 0 || bytes.empty())
        return;
    std::string text = bytes;  // the parser writes into its input
    _image = nsvgParse(text.data(), "px", 96.0f);
    if (!_image || _image->width <= 0 || _image->height <= 0)
        return;
    _rasterizer = nsvgCreateRasterizer();
    if (!_rasterizer)
        return;
    // As SDL_image sizes a picture: the larger scale that still fits both ways.
    _scale = std::min(static_cast<float>(width) / _image->width,
                      static_cast<float>(height) / _image->height);
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
}

SvgRaster::~SvgRaster() {
    if (_surface)
        SDL_FreeSurface(_surface);
    if (_rasterizer)
        nsvgDeleteRasterizer(_rasterizer);
    if (_image)
        nsvgDelete(_image);
}

void SvgRaster::Step(Clock::time_point until) {
    if (Done())
        return;
    if (until == Clock::time_point::max()) {
        Band(_height - _row);
        return;
    }
    for (bool first = true; !Done(); first = false) {
        const auto start = Clock::now();
        // As many rows as three quarters of the time left allow by this raster's last band,
        // growing at most twofold a band (its rows may get denser); its first band a few rows
        // only, fewer still when the pixels of the bands made last took long (a slow machine).
        const double left = std::chrono::duration<double>(until - start).count();
        int rows = 0;
        if (_secondsPerRow > 0) {
            rows = static_cast<int>(std::min(0.75 * left / _secondsPerRow, 2.0 * _lastRows));
        } else {
            const double perRow = _width * s_secondsPerPixel.load(std::memory_order_relaxed);
            rows = static_cast<int>(std::min(left / perRow, static_cast<double>(kProbeRows)));
        }
        if (rows < kLeastRows) {
            if (!first)
                return;
            rows = kLeastRows;
        }
        rows = std::min(rows, _height - _row);
        Band(rows);
        _lastRows = rows;
        _secondsPerRow = std::chrono::duration<double>(Clock::now() - start).count() / rows;
        s_secondsPerPixel.store(_secondsPerRow / _width, std::memory_order_relaxed);
    }
}

void SvgRaster::Band(int rows) {
    rows = std::clamp(rows, 1, _height - _row);
    const float top = static_cast<float>(_row), bottom = static_cast<float>(_row + rows);
    // Shapes wholly above or below the band are left out of it (their strokes, mitred, and the
    // edge's smoothing taken in).
    std::vector<NSVGshape*> hidden;
    if (rows < _height) {
        for (NSVGshape* shape = _image->shapes; shape; shape = shape->next) {
            if (!(shape->flags & NSVG_FLAGS_VISIBLE))
                continue;
            const float reach =
                shape->strokeWidth * _scale * std::max(1.0f, shape->miterLimit) * 0.5f + 2;
            if (shape->bounds[3] * _scale + reach < top ||
                shape->bounds[1] * _scale - reach > bottom) {
                shape->flags &= ~NSVG_FLAGS_VISIBLE;
                hidden.push_back(shape);
            }
        }
    }
    auto* pixels = static_cast<unsigned char*>(_surface->pixels) +
                   static_cast<size_t>(_row) * static_cast<size_t>(_surface->pitch);
    nsvgRasterize(_rasterizer, _image, 0, -top, _scale, pixels, _width, rows, _surface->pitch);
    for (NSVGshape* shape : hidden)
        shape->flags |= NSVG_FLAGS_VISIBLE;
    _row += rows;
}

SDL_Surface* SvgRaster::Take() {
    if (!Done() || !_surface)
        return nullptr;
    return std::exchange(_surface, nullptr);
}

SDL_Surface* SvgRaster::Make(const std::string& bytes, int width, int height) {
    SvgRaster raster(bytes, width, height);
    raster.Step(Clock::time_point::max());
    return raster.Take();
}

}  // namespace Platform
