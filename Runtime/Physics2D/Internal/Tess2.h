#pragma once

// The calls the polygon collider makes of libtess2. Debian ships the library
// (libtess2-tulip-5.4) without a header, so the few functions and constants
// used are declared here as the library defines them: float coordinates,
// int indices, -1 for an unused index of a polygon.
extern "C"
{
    typedef struct TESStesselator TESStesselator;
    typedef struct TESSalloc TESSalloc;
    typedef float TESSreal;
    typedef int TESSindex;

    enum TessWindingRule
    {
        TESS_WINDING_ODD = 0,
    };

    enum TessElementType
    {
        TESS_POLYGONS = 0,
    };

    // Null allocator: the library's malloc-based default.
    TESStesselator* tessNewTess(TESSalloc* alloc);
    void tessDeleteTess(TESStesselator* tess);
    void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);
    // 1 on success, 0 when the library ran out of memory or failed.
    int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize, const TESSreal* normal);
    int tessGetVertexCount(TESStesselator* tess);
    const TESSreal* tessGetVertices(TESStesselator* tess);
    int tessGetElementCount(TESStesselator* tess);
    const TESSindex* tessGetElements(TESStesselator* tess);
}

constexpr TESSindex kTessUndefinedIndex = -1;
