/*
 * Hands a web address to the system's opener, after checking its form. Open runs the check itself,
 * so callers need not do so first. Desktop Linux starts xdg-open as a separate process; other
 * platforms go through SDL.
 */
#include "platform/sdl/LinkOpener.h"

#include <SDL.h>

#include <cctype>

#include "platform/core/Log.h"

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#define CLINIC_XDG_OPEN 1
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
extern char** environ;
#endif

namespace Platform {

bool LinkOpener::IsWebAddress(const std::string& address) {
    std::string lower;
    for (char c : address.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t hostStart = 0;
    if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else
        return false;
    // A scheme with nothing after it is refused.
    if (address.size() <= hostStart)
        return false;
    char first = address[hostStart];
    if (first == '/' || first == '?' || first == '#' || first == '.' || first == '-')
        return false;
    // Refuses spaces, control characters, quotes, backslashes and angle brackets anywhere in the
    // address; bytes above 0x7f pass.
    for (char c : address) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' ||
            c == '`')
            return false;
    }
    return true;
}

bool LinkOpener::Open(const std::string& address) {
    if (!IsWebAddress(address)) {
        Log::Warning("refused to open \"" + address + "\": only http and https addresses open");
        return false;
    }
#ifdef CLINIC_XDG_OPEN
    std::string program = "xdg-open";
    // No shell is involved: the address reaches the program as one argument, whatever characters
    // such as & or ; it holds.
    char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    // Tells only whether the process started. Its exit status is not looked at, so true does not
    // mean that a page opened.
    int failed = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (failed != 0) {
        Log::Error("cannot start xdg-open to open " + address);
        return false;
    }
    // Reaped on the side so that no finished opener lingers.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
#else
    if (SDL_OpenURL(address.c_str()) != 0) {
        Log::Error("cannot open " + address + ": " + SDL_GetError());
        return false;
    }
    return true;
#endif
}

}  // namespace Platform
