#pragma once
// The demo folder (in the binary folder) that the stand-ins started by `OstrandStandin` load into
// their fresh databases: "ostrand-demo" unless a scope names another, such as "ostrand-facility".
#include <string>

namespace cvp::test {

class OstrandDemoFolderScope {
public:
    explicit OstrandDemoFolderScope(std::string folder);
    ~OstrandDemoFolderScope();
    OstrandDemoFolderScope(const OstrandDemoFolderScope&) = delete;
    OstrandDemoFolderScope& operator=(const OstrandDemoFolderScope&) = delete;

    // The folder in force.
    static const std::string& Current();

private:
    std::string FPrevious;
};

}  // namespace cvp::test
