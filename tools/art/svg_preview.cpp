// Rasterises SVG pictures with the same loader the game draws with (SDL2_image's built-in SVG
// support), so a preview shows what nanosvg really makes of a file, not what a browser would.
//   svg_preview SCALE OUT_DIR file.svg...   writes OUT_DIR/<folder-name>.png at SCALE x natural
//   size
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

static bool NaturalSize(const std::string& file, int& w, int& h) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("<svg[^>]*>")))
        return false;
    std::string tag = m.str();
    std::smatch a, b;
    if (!std::regex_search(tag, a, std::regex("\\bwidth=\"([0-9.]+)\"")) ||
        !std::regex_search(tag, b, std::regex("\\bheight=\"([0-9.]+)\"")))
        return false;
    w = static_cast<int>(std::atof(a[1].str().c_str()));
    h = static_cast<int>(std::atof(b[1].str().c_str()));
    return w > 0 && h > 0;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: svg_preview SCALE OUT_DIR file.svg...\n");
        return 2;
    }
    const double scale = std::atof(argv[1]);
    const std::string outDir = argv[2];
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string file = argv[i];
        int w = 0, h = 0;
        if (!NaturalSize(file, w, h)) {
            std::fprintf(stderr, "%s: no width/height\n", file.c_str());
            ++failures;
            continue;
        }
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, static_cast<int>(w * scale + 0.5),
                                                  static_cast<int>(h * scale + 0.5))
                            : nullptr;
        if (rw)
            SDL_RWclose(rw);
        if (!s) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), IMG_GetError());
            ++failures;
            continue;
        }
        // Folder names stay in the output name: quenby/ and tavrel/ share tool names.
        std::string name = file.substr(0, file.size() - 4);
        while (name.rfind("./", 0) == 0 || name.rfind("../", 0) == 0)
            name.erase(0, name.find('/') + 1);
        for (char& c : name)
            if (c == '/')
                c = '-';
        const std::string out = outDir + "/" + name + ".png";
        if (IMG_SavePNG(s, out.c_str()) != 0) {
            std::fprintf(stderr, "%s: %s\n", out.c_str(), IMG_GetError());
            ++failures;
        }
        SDL_FreeSurface(s);
    }
    return failures == 0 ? 0 : 1;
}
