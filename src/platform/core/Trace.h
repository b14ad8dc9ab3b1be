#pragma once
// The trace: one JSON object a line with the game time `t`, the `frame` and the event `ev`.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace Platform {

// Builds one trace line. Fields are added in call order after t, frame and ev.
class TraceEvent {
public:
    TraceEvent(std::string_view ev);
    TraceEvent& Str(std::string_view key, std::string_view value);
    TraceEvent& Num(std::string_view key, double value);
    TraceEvent& Int(std::string_view key, int64_t value);
    TraceEvent& Bool(std::string_view key, bool value);
    const std::string& Body() const { return _body; }
    const std::string& Name() const { return _ev; }

private:
    std::string _ev;
    std::string _body;
};

std::string JsonQuote(std::string_view text);

class Trace {
public:
    // Writes to the stream (not owned); nullptr makes a trace that drops everything.
    explicit Trace(std::ostream* out) : _out(out) {}
    static std::unique_ptr<Trace> ToFile(const std::string& path);

    void Write(double time, uint64_t frame, const TraceEvent& event);
    bool Enabled() const { return _out != nullptr; }
    // False once a line could not be written whole (a full disk, a file-size limit).
    bool Ok() const { return !_out || !_out->fail(); }

private:
    std::ostream* _out;
    std::unique_ptr<std::ostream> _owned;
};

}  // namespace Platform
