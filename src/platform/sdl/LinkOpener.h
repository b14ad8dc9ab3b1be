#pragma once
// Opens web addresses in the system browser, without a shell, and only http:// and https://
// addresses: anything else could start a program or read a file.

#include <string>

namespace Platform {

class LinkOpener {
public:
    // An http:// or https:// address with a host, without spaces, quotes or control characters.
    static bool IsWebAddress(const std::string& address);
    // Starts the system opener on a web address; false (logged) for any other address or when
    // the opener could not start.
    static bool Open(const std::string& address);
};

}  // namespace Platform
