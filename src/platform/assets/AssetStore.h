#pragma once
// Finds and loads assets by their path ("pictures/quenby/patient0.svg", "sounds/ButtonClick",
// "animations/popup.anim.json") in an ordered list of asset roots (the source assets folder, then
// the folder the build generates sounds into). Every asset is loaded once and shared.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Animation.h"
#include "platform/core/Asset.h"

namespace Platform {

class AssetStore {
public:
    explicit AssetStore(std::vector<std::string> roots);
    // The roots for this program: CLINIC_ASSETS (colon-separated) if set, else the folders the
    // build recorded (source assets/ and build assets/), else assets/ beside the executable.
    static std::vector<std::string> DefaultRoots();

    // The asset of a kind at a path, or nullptr with a one-line reason in `error`.
    std::shared_ptr<const Asset> Get(AssetKind kind, const std::string& path, std::string& error);
    std::shared_ptr<const Picture> GetPicture(const std::string& path, std::string& error);
    std::shared_ptr<const AudioClip> GetClip(const std::string& path, std::string& error);
    std::shared_ptr<const Font> GetFont(const std::string& path, std::string& error);
    std::shared_ptr<const AnimationControllerAsset> GetAnimation(const std::string& path,
                                                                 std::string& error);
    std::shared_ptr<const DataAsset> GetData(const std::string& path, std::string& error);

    // The file behind an asset path (first root that has it), or empty.
    std::string Resolve(const std::string& path) const;
    std::optional<std::string> ReadText(const std::string& path) const;
    const std::vector<std::string>& Roots() const { return _roots; }
    // Every file under a folder of the roots with one of the endings (asset paths, sorted).
    std::vector<std::string> List(const std::string& folder,
                                  const std::vector<std::string>& endings) const;

private:
    std::vector<std::string> _roots;
    std::map<std::pair<AssetKind, std::string>, std::shared_ptr<const Asset>> _cache;
};

// The bytes of a file, read in one go; false (bytes empty or partial) if it cannot be read.
bool ReadWholeFile(const std::string& file, std::string& bytes);
// Natural size of a picture file (SVG width/height or viewBox; PNG header), in canvas units.
bool ReadPictureSize(const std::string& file, float& width, float& height, std::string& error);
// The same of a picture's bytes (its start will do), read from `file` (named in the error).
bool PictureSize(std::string_view bytes, const std::string& file, float& width, float& height,
                 std::string& error);
// The start tag of an SVG document's svg element: from the first "<svg" up to the next '>'
// (excluded); empty when there is none.
std::string_view SvgRootTag(std::string_view document);
// Where the quoted value of an attribute of an svg start tag stands in the tag: the first
// `name=` that does not end a longer word, as ReadPictureSize reads them. False when there is none.
bool SvgAttributeValue(std::string_view tag, std::string_view name, size_t& at, size_t& length);
// Length of a WAV file in seconds.
bool ReadWavLength(const std::string& file, double& seconds, std::string& error);
// The length of an Ogg Vorbis file: its last page's granule position over the sample rate of
// its identification header.
bool ReadOggLength(const std::string& file, double& seconds, std::string& error);

}  // namespace Platform
