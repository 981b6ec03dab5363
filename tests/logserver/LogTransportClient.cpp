// A planner stand-in for the two-process tests: logs through `Log` with the log server and follows
// the steps on its command line.
//   logtransport_client <-log | -log2 | memory> step...
//   n:COUNT:SIZE   COUNT records "record <i> " padded with 'x' to SIZE bytes (INFO)
//   s:SOURCE:SIZE  one such record of SIZE bytes with a source of SOURCE bytes 's'
//   w:COUNT        COUNT level-0 records "plain <i>"
//   aux:JSON       one AUX record
//   move:FILE      Log::MoveToPath(FILE)
//   hang           sleeps until killed
//   finish         "----- Finished ..." and the end of logging with {"success":true}
//   exit           ends without ending the logging
#include "infrastructure/CvLogs.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

using namespace cvp;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string mode = argv[1];
    std::optional<TLogSession> session;
    if (mode == "memory") {
        Log::Initialize(ldoMemory);
        Log::Write("----- Started [x64] ----------------------------------------------------------");
    } else {
        const char* args[] = {argv[0], argv[1]};
        session.emplace(2, args);
    }
    for (int i = 2; i < argc; ++i) {
        std::string step = argv[i];
        if (step.rfind("n:", 0) == 0) {
            auto colon = step.find(':', 2);
            int count = std::stoi(step.substr(2, colon - 2));
            std::size_t size = colon == std::string::npos ? 0 : std::stoul(step.substr(colon + 1));
            for (int k = 0; k < count; ++k) {
                std::string text = "record " + std::to_string(k) + " ";
                if (text.size() < size) text.append(size - text.size(), 'x');
                Log::Info("Client", text);
            }
        } else if (step.rfind("s:", 0) == 0) {
            auto colon = step.find(':', 2);
            std::string text = "record 0 ";
            text.append(std::stoul(step.substr(colon + 1)) - text.size(), 'x');
            Log::Info(std::string(std::stoul(step.substr(2, colon - 2)), 's'), text);
        } else if (step.rfind("w:", 0) == 0) {
            int count = std::stoi(step.substr(2));
            for (int k = 0; k < count; ++k) Log::Write("plain " + std::to_string(k));
        } else if (step.rfind("aux:", 0) == 0) {
            Log::Logger()->Log(step.substr(4), ulogAUXILIARY);
        } else if (step.rfind("move:", 0) == 0) {
            Log::MoveToPath(step.substr(5));
        } else if (step == "hang") {
            std::fprintf(stderr, "hanging\n");
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        } else if (step == "finish") {
            if (session)
                session.reset();
            else {
                Log::Write("----- Finished ---------------------------------------------------------------");
                Log::Finalize();
            }
        } else if (step == "exit") {
            _exit(0);
        }
    }
    return 0;
}
