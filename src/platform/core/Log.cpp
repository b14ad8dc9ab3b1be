/*
 * Sends each log line to stderr, if the level and the quiet count allow it, and then to the
 * attached sinks in the order they were added. One shared state, built at first use, holds the
 * sinks and the stderr settings. A hold drops its own thread's lines before either destination
 * sees them, while a capture is itself a sink that stores copies and searches them by substring.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <utility>

namespace Platform {
namespace {
struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool toStderr = true;
    LogLevel stderrLevel = LogLevel::Info;
    int quietCaptures = 0;
};
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

namespace {
// A depth rather than a flag, so that holds can nest: lines pass again only when the outermost one
// ends.
thread_local int tHeld = 0;  // LogHold depth on this thread
}

LogHold::LogHold() {
    ++tHeld;
}

LogHold::~LogHold() {
    --tHeld;
}

void Log::Write(LogLevel level, std::string_view text) {
    if (tHeld > 0)
        return;
    LogState& s = State();
    if (s.toStderr && s.quietCaptures == 0 && level >= s.stderrLevel) {
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()),
                     text.data());
    }
    // Copy: a sink may add or remove sinks.
    auto sinks = s.sinks;
    // A sink that an earlier one removes during this loop still gets the current line.
    for (auto& [id, sink] : sinks)
        sink(level, text);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    // Ids are not reused, so removing one a second time does nothing.
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const auto& p) { return p.first == id; });
}

void Log::SetStderr(bool on) {
    State().toStderr = on;
}
void Log::SetStderrLevel(LogLevel level) {
    State().stderrLevel = level;
}

LogCapture::LogCapture(bool quiet) : _quiet(quiet) {
    _sink = Log::AddSink([this](LogLevel l, std::string_view t) {
        _lines.push_back({l, std::string(t)});
    });
    // Counted, so that stderr stays silent until the last of several overlapping quiet captures is
    // gone.
    if (_quiet)
        ++State().quietCaptures;
}

LogCapture::~LogCapture() {
    Log::RemoveSink(_sink);
    if (_quiet)
        --State().quietCaptures;
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (auto& l : _lines)
        if (l.level == level && l.text.find(text) != std::string::npos)
            return true;
    return false;
}

size_t LogCapture::Count(std::string_view text) const {
    size_t n = 0;
    for (auto& l : _lines)
        if (l.text.find(text) != std::string::npos)
            ++n;
    return n;
}

}  // namespace Platform
