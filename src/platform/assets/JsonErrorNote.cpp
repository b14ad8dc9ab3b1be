/*
 * Runs the library's SAX parser over a text with a handler that accepts every value, so that all
 * it keeps is where and why the parse failed.
 */
#include "platform/assets/JsonErrorNote.h"

namespace Platform {

JsonErrorNote JsonErrorNote::Of(std::string_view text) {
    JsonErrorNote note;
    nlohmann::json::sax_parse(text.begin(), text.end(), &note);
    return note;
}

bool JsonErrorNote::parse_error(std::size_t position, const std::string&,
                                const nlohmann::detail::exception& ex) {
    byte = position;
    message = ex.what();
    // "[json.exception.parse_error.101] parse error at line 2, column 5: ..." -> the rest
    size_t close = message.find("] ");
    if (close != std::string::npos)
        message.erase(0, close + 2);
    // False ends the parse here.
    return false;
}

}  // namespace Platform
