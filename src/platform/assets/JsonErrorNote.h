#pragma once
// Where and why a JSON text fails to parse, found without exceptions: the loaders parse with
// exceptions off (a number too large for a double throws out_of_range, not parse_error) and read
// a text that failed a second time, with this, for the message.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Platform {

class JsonErrorNote : public nlohmann::json_sax<nlohmann::json> {
public:
    // Reads `text` to where it stops parsing; returns the note (empty `message` if it parses).
    static JsonErrorNote Of(std::string_view text);

    size_t byte = 0;      // how many bytes were read when parsing stopped
    std::string message;  // the parser's text without its "[json.exception...] " tag

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override;
};

}  // namespace Platform
