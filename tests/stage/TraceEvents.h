#pragma once
// What a world's trace recorded, in order and in short: "anim:State", "loop:Clip",
// "once:Clip", "stop" and "log:Text". Attach `trace` to the world; detach it before this goes.

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Trace.h"

namespace Testing {

struct TraceEvents {
    std::ostringstream text;
    Platform::Trace trace{&text};

    // The events since the last call that start with one of the prefixes (all when none are
    // given).
    std::vector<std::string> Take(const std::vector<std::string>& prefixes = {}) {
        std::vector<std::string> out;
        std::istringstream lines(text.str());
        text.str("");
        for (std::string line; std::getline(lines, line);) {
            const std::string ev = Value(line, "ev");
            std::string e;
            if (ev == "anim") {
                e = "anim:" + Value(line, "state");
            } else if (ev == "sound") {
                const std::string op = Value(line, "op");
                e = op == "stop" ? op : op + ":" + Value(line, "clip");
            } else if (ev == "log") {
                e = "log:" + Value(line, "text");
            } else {
                continue;
            }
            bool wanted = prefixes.empty();
            for (const std::string& p : prefixes)
                wanted = wanted || e.rfind(p, 0) == 0;
            if (wanted)
                out.push_back(e);
        }
        return out;
    }

    // A text field of one trace line.
    static std::string Value(const std::string& line, const std::string& key) {
        const std::string marker = "\"" + key + "\":\"";
        size_t at = line.find(marker);
        if (at == std::string::npos)
            return {};
        at += marker.size();
        return line.substr(at, line.find('"', at) - at);
    }
};

}  // namespace Testing
