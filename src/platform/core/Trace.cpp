/*
 * Formats trace events as JSON text and writes them one object to a line. TraceEvent collects its
 * fields as text, each with a leading comma, so Write can append the body straight after the fixed
 * fields. Repeated keys are not checked for.
 */
#include "platform/core/Trace.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace Platform {

// Returns the text with its surrounding quotes. Bytes from 0x80 up pass through unchanged, which
// keeps UTF-8 intact; without the unsigned cast a signed char would make them negative and escape
// them.
std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

// JSON has no NaN or infinity, so they become null. Six significant digits are kept: 1234567 gives
// 1.23457e+06.
static std::string FormatNumber(double v) {
    if (!std::isfinite(v))
        return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

TraceEvent::TraceEvent(std::string_view ev) : _ev(ev) {}

TraceEvent& TraceEvent::Str(std::string_view key, std::string_view value) {
    _body += "," + JsonQuote(key) + ":" + JsonQuote(value);
    return *this;
}
TraceEvent& TraceEvent::Num(std::string_view key, double value) {
    _body += "," + JsonQuote(key) + ":" + FormatNumber(value);
    return *this;
}
TraceEvent& TraceEvent::Int(std::string_view key, int64_t value) {
    _body += "," + JsonQuote(key) + ":" + std::to_string(value);
    return *this;
}
TraceEvent& TraceEvent::Bool(std::string_view key, bool value) {
    _body += "," + JsonQuote(key) + ":" + (value ? "true" : "false");
    return *this;
}

std::unique_ptr<Trace> Trace::ToFile(const std::string& path) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::trunc);
    if (!*file)
        return nullptr;
    // The trace writes through the raw pointer, and _owned then keeps the stream alive for as long
    // as the trace.
    auto trace = std::make_unique<Trace>(file.get());
    trace->_owned = std::move(file);
    return trace;
}

void Trace::Write(double time, uint64_t frame, const TraceEvent& event) {
    if (!_out)
        return;
    char t[32];
    std::snprintf(t, sizeof t, "%.4f", time);
    *_out << "{\"t\":" << t << ",\"frame\":" << frame << ",\"ev\":" << JsonQuote(event.Name())
          << event.Body() << "}\n";
    // Flushing after each line brings a write error to light at once, where Ok() can see it.
    _out->flush();
}

}  // namespace Platform
