/*
 * Keeps the process's parameters in one function-local static, built on first use.
 */
#include "workspace/uCvWorkspaceParams.h"

namespace cvp {

TCvWorkspaceParams& WorkspaceParams() {
    static TCvWorkspaceParams params;
    return params;
}

}  // namespace cvp
