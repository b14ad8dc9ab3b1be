#pragma once
// Assets as the engine sees them: shared, read-only descriptions that components point to.
// Backends attach their own data (textures, sound buffers) by the asset's path.

#include <memory>
#include <string>

namespace Platform {

enum class AssetKind { Picture, AudioClip, Font, AnimationController, Data };
const char* AssetKindName(AssetKind kind);

class Asset {
public:
    virtual ~Asset() = default;
    virtual AssetKind Kind() const = 0;
    std::string path;  // asset path as written in scene files ("pictures/eye_drops.svg")
};

// A picture: its natural size in canvas units and where the backend reads it from.
class Picture : public Asset {
public:
    AssetKind Kind() const override { return AssetKind::Picture; }
    float width = 100, height = 100;
    std::string file;  // absolute or asset-root-relative file (SVG or PNG)
};

// A sound: its key, its length in seconds and the file the backend plays.
class AudioClip : public Asset {
public:
    AssetKind Kind() const override { return AssetKind::AudioClip; }
    std::string key;
    double length = 0.5;
    std::string file;
};

class Font : public Asset {
public:
    AssetKind Kind() const override { return AssetKind::Font; }
    std::string file;
};

// A data asset: raw JSON text that its component parses.
class DataAsset : public Asset {
public:
    AssetKind Kind() const override { return AssetKind::Data; }
    std::string text;
};

}  // namespace Platform
