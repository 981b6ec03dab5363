#pragma once
// What the benchmark's own process holds, from /proc/self/status.
#include <cstring>
#include <fstream>
#include <string>

namespace cvp {

// A value in kB of /proc/self/status, the key with its colon ("VmHWM:", "VmRSS:"); -1 when it is not there.
inline long ProcessStatusKb(const char* key) {
    std::ifstream s("/proc/self/status");
    std::string line;
    while (std::getline(s, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key) + 1));
    return -1;
}

}  // namespace cvp
