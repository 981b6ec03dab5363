// Render meshes: the form in which a geometry hands its triangles and lines to the
// renderer. A mesh is a placement matrix and a list of primitives; each primitive draws
// one OpenGL primitive from vertex, normal and index arrays of the shared pool
// (TVOManager), so that equal shapes share their data and differ only by the matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Types3D.h"
#include "engine/geometry/VOManager.h"

namespace cvp {

class TP_RenderPrimitive {
public:
    // The arrays start empty; the maker takes them from the pool and assigns them.
    TP_RenderPrimitive(TRenderMode rm, std::uint32_t pm) : rmode(rm), pmode(pm) {}

    TRenderMode rmode;    // the display mode the primitive serves
    ISimpleArray va;      // vertex array (single-precision triples)
    ISimpleArray na;      // normal array, or empty
    ISimpleArray ia;      // index array, or empty: the vertices are drawn in order
    std::uint32_t pmode;  // the OpenGL primitive mode
};

class TP_RenderMesh {
public:
    TP_RenderMesh() = default;
    virtual ~TP_RenderMesh() = default;
    TP_RenderMesh(const TP_RenderMesh&) = delete;
    TP_RenderMesh& operator=(const TP_RenderMesh&) = delete;

    TMatrix4x4D tm;  // placement, multiplied onto the current matrix; all zeros until set
    // The shaded primitives bound a closed body and wind counter-clockwise seen from outside,
    // so that, unless clip planes open the body, only front faces can be seen.
    bool closed = false;
    std::vector<std::unique_ptr<TP_RenderPrimitive>> rpa;  // in drawing order, owned
};

}  // namespace cvp
