// Fuzz target: the checks that stand between a picture or font file and the libraries that
// would draw it. Any bytes are taken or refused with a reason; a refused document says why.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/assets/AssetProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLogs();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    Fuzz::Require(Platform::ProbeSvg(bytes, error) || !error.empty(), "a refused picture says why");
    error.clear();
    Fuzz::Require(Platform::ProbeFont(bytes, error) || !error.empty(), "a refused font says why");
    return 0;
}
