#pragma once
// An SVG document made into pixels a band of rows at a time: parsed once, then each band
// rasterises only the shapes that reach its rows. A raster made in one Step is the same as one
// made over many; the split lets the browser build, which has no worker threads, spread a large
// picture over the idle time of several frames. Not thread-safe; one raster per thread.
//
//     SvgRaster raster(bytes, 640, 480);
//     while (!raster.Done()) raster.Step(Clock::now() + 2ms);  // a slice at a time
//     SDL_Surface* pixels = raster.Take();                       // nullptr when it failed

#include <atomic>
#include <chrono>
#include <string>

struct SDL_Surface;
struct NSVGimage;
struct NSVGrasterizer;

namespace Platform {

class SvgRaster {
public:
    using Clock = std::chrono::steady_clock;
    // The document scaled to fit width x height pixels, its top-left at the raster's.
    SvgRaster(const std::string& bytes, int width, int height);
    ~SvgRaster();
    SvgRaster(const SvgRaster&) = delete;
    SvgRaster& operator=(const SvgRaster&) = delete;

    // True once every row is made, or when the document cannot be made (Take: nullptr).
    bool Done() const { return !_surface || _row >= _height; }
    // Makes bands until the raster is done or `until` has passed; at least one band. With
    // Clock::time_point::max() the rest in one band.
    void Step(Clock::time_point until);
    // The finished raster (RGBA, the caller frees it), or nullptr when it failed; only once.
    SDL_Surface* Take();

    // A whole raster in one call, or nullptr when the document cannot be read.
    static SDL_Surface* Make(const std::string& bytes, int width, int height);

private:
    // Rasterises rows [_row, _row + rows).
    void Band(int rows);

    NSVGimage* _image = nullptr;
    NSVGrasterizer* _rasterizer = nullptr;
    SDL_Surface* _surface = nullptr;
    float _scale = 1;
    int _width = 0, _height = 0;
    int _row = 0;
    double _secondsPerRow = 0;  // measured on this raster's last band
    int _lastRows = 0;
    // Measured on the last band made in a slice, by any raster: sizes a raster's first band.
    static std::atomic<double> s_secondsPerPixel;
};

}  // namespace Platform
