#pragma once
// `TServerOptions`: the command line of `CvLogger`: "-pid" the owner's process id, "-server" the
// name stem of the shared objects, "-transport" the transport name. A switch starts with "-" or "/",
// its name is compared without regard to case, and its value is the next argument.
#include <cstdint>
#include <string>
#include <vector>

namespace cvp {

class TServerOptions {
public:
    uint64_t OwnerHandle = 0;  // "pid"
    std::string ServerName;    // "server"
    std::string Transport;     // "transport"

    // Sets each property whose switch is given with a value; a number that does not convert
    // leaves its property as it was. args: without the program name.
    void LoadCmd(const std::vector<std::string>& args);
};

}  // namespace cvp
