// Placeholder bodies until the operations are written.
#include "sketchup/SketchUpApi.h"

extern "C" {

// Returns SU_ERROR_GENERIC with no side effect, so a caller that checks this result sees start-up
// fail.
SUResult SUInitialize(void)
{
    return SU_ERROR_GENERIC;
}

// Fails the same way whether or not SUInitialize ran; nothing is held to release.
SUResult SUTerminate(void)
{
    return SU_ERROR_GENERIC;
}

// The out handle keeps whatever value the caller put there, so it must not be used or released
// after this failure.
SUResult SUTextureWriterCreate(SUTextureWriterHandle*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUTextureWriterRelease(SUTextureWriterHandle*)
{
    return SU_ERROR_GENERIC;
}

// The path is never read; every model open fails with SU_ERROR_GENERIC and the model handle stays
// unwritten.
SUResult SUModelCreateFromFile(const char*, SUModelHandle*)
{
    return SU_ERROR_GENERIC;
}

// No text is written into the string, which keeps whatever it held before.
SUResult SUModelGetOpenError(SUStringHandle)
{
    return SU_ERROR_GENERIC;
}

SUResult SUModelGetEntities(SUModelHandle, SUEntitiesHandle*)
{
    return SU_ERROR_GENERIC;
}

// The pointed-to handle is not reset.
SUResult SUModelRelease(SUModelHandle*)
{
    return SU_ERROR_GENERIC;
}

// None of the three count queries writes its size_t, so a count read after the failure is whatever
// the caller stored there.
SUResult SUEntitiesGetNumInstances(SUEntitiesHandle, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUEntitiesGetNumGroups(SUEntitiesHandle, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUEntitiesGetNumFaces(SUEntitiesHandle, size_t*)
{
    return SU_ERROR_GENERIC;
}

// The array and the returned count both stay unwritten; a loop bounded by that count would run on
// the caller's own initial value.
SUResult SUEntitiesGetInstances(SUEntitiesHandle, size_t, SUComponentInstanceHandle*, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUEntitiesGetGroups(SUEntitiesHandle, size_t, SUGroupHandle*, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUEntitiesGetFaces(SUEntitiesHandle, size_t, SUFaceHandle*, size_t*)
{
    return SU_ERROR_GENERIC;
}

// The definition, entities, transform and name lookups that follow fail alike and write nothing to
// their outputs.
SUResult SUComponentInstanceGetDefinition(SUComponentInstanceHandle, SUComponentDefinitionHandle*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUComponentDefinitionGetEntities(SUComponentDefinitionHandle, SUEntitiesHandle*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUGroupGetEntities(SUGroupHandle, SUEntitiesHandle*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUComponentInstanceGetTransform(SUComponentInstanceHandle, SUTransform*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUGroupGetTransform(SUGroupHandle, SUTransform*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUComponentInstanceGetName(SUComponentInstanceHandle, SUStringHandle)
{
    return SU_ERROR_GENERIC;
}

SUResult SUComponentDefinitionGetName(SUComponentDefinitionHandle, SUStringHandle)
{
    return SU_ERROR_GENERIC;
}

SUResult SUGroupGetName(SUGroupHandle, SUStringHandle)
{
    return SU_ERROR_GENERIC;
}

// Returns a handle holding a null pointer instead of a result code, as the group and face
// conversions below also do.
SUDrawingElementHandle SUComponentInstanceToDrawingElement(SUComponentInstanceHandle)
{
    return SUDrawingElementHandle{nullptr};
}

SUDrawingElementHandle SUGroupToDrawingElement(SUGroupHandle)
{
    return SUDrawingElementHandle{nullptr};
}

SUDrawingElementHandle SUFaceToDrawingElement(SUFaceHandle)
{
    return SUDrawingElementHandle{nullptr};
}

// A null drawing element fails here the same as any other; the hidden flag and the layer stay
// unwritten.
SUResult SUDrawingElementGetHidden(SUDrawingElementHandle, bool*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUDrawingElementGetLayer(SUDrawingElementHandle, SULayerHandle*)
{
    return SU_ERROR_GENERIC;
}

// The layer visibility and name queries fail before touching their outputs.
SUResult SULayerGetVisibility(SULayerHandle, bool*)
{
    return SU_ERROR_GENERIC;
}

SUResult SULayerGetName(SULayerHandle, SUStringHandle)
{
    return SU_ERROR_GENERIC;
}

// The vertex count, both materials and the edges go unreported; the edge array and its count stay
// untouched.
SUResult SUFaceGetNumVertices(SUFaceHandle, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUFaceGetFrontMaterial(SUFaceHandle, SUMaterialHandle*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUFaceGetBackMaterial(SUFaceHandle, SUMaterialHandle*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUFaceGetNumEdges(SUFaceHandle, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUFaceGetEdges(SUFaceHandle, size_t, SUEdgeHandle*, size_t*)
{
    return SU_ERROR_GENERIC;
}

// The start vertex, end vertex and vertex position queries fail alike, leaving handles and the
// point unwritten.
SUResult SUEdgeGetStartVertex(SUEdgeHandle, SUVertexHandle*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUEdgeGetEndVertex(SUEdgeHandle, SUVertexHandle*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUVertexGetPosition(SUVertexHandle, SUPoint3D*)
{
    return SU_ERROR_GENERIC;
}

// Both side flags and the texture writer are ignored, and no UV helper handle is produced.
SUResult SUFaceGetUVHelper(SUFaceHandle, bool, bool, SUTextureWriterHandle, SUUVHelperHandle*)
{
    return SU_ERROR_GENERIC;
}

// The input point is not read and the SUSTQ output keeps its prior value.
SUResult SUUVHelperGetFrontUVQ(SUUVHelperHandle, const SUPoint3D*, SUSTQ*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUUVHelperGetBackUVQ(SUUVHelperHandle, const SUPoint3D*, SUSTQ*)
{
    return SU_ERROR_GENERIC;
}

// Neither creation call writes a mesh helper handle.
SUResult SUMeshHelperCreate(SUFaceHandle, SUMeshHelperHandle*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUMeshHelperCreateWithUVHelper(SUFaceHandle, SUUVHelperHandle, SUMeshHelperHandle*)
{
    return SU_ERROR_GENERIC;
}

// Triangle and vertex counts, and each array fill below, fail without writing into the caller's
// buffers.
SUResult SUMeshHelperGetNumTriangles(SUMeshHelperHandle, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUMeshHelperGetNumVertices(SUMeshHelperHandle, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUMeshHelperGetVertices(SUMeshHelperHandle, size_t, SUPoint3D*, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUMeshHelperGetNormals(SUMeshHelperHandle, size_t, SUVector3D*, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUMeshHelperGetFrontSTQCoords(SUMeshHelperHandle, size_t, SUSTQ*, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUMeshHelperGetBackSTQCoords(SUMeshHelperHandle, size_t, SUSTQ*, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUMeshHelperGetVertexIndices(SUMeshHelperHandle, size_t, size_t*, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUMeshHelperRelease(SUMeshHelperHandle*)
{
    return SU_ERROR_GENERIC;
}

// The material type, name, color, opacity and texture lookups all fail and write nothing.
SUResult SUMaterialGetType(SUMaterialHandle, SUMaterialType*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUMaterialGetName(SUMaterialHandle, SUStringHandle)
{
    return SU_ERROR_GENERIC;
}

SUResult SUMaterialGetColor(SUMaterialHandle, SUColor*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUMaterialGetOpacity(SUMaterialHandle, double*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUMaterialGetTexture(SUMaterialHandle, SUTextureHandle*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUTextureGetFileName(SUTextureHandle, SUStringHandle)
{
    return SU_ERROR_GENERIC;
}

// None of the four outputs is written.
SUResult SUTextureGetDimensions(SUTextureHandle, size_t*, size_t*, double*, double*)
{
    return SU_ERROR_GENERIC;
}

// No file is written at the given path.
SUResult SUTextureWriteToFile(SUTextureHandle, const char*)
{
    return SU_ERROR_GENERIC;
}

// No string is created, so any string handle given to the name queries above comes only from the
// caller.
SUResult SUStringCreate(SUStringHandle*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUStringGetUTF16Length(SUStringHandle, size_t*)
{
    return SU_ERROR_GENERIC;
}

// The char16_t buffer and the returned length stay unwritten.
SUResult SUStringGetUTF16(SUStringHandle, size_t, char16_t*, size_t*)
{
    return SU_ERROR_GENERIC;
}

SUResult SUStringRelease(SUStringHandle*)
{
    return SU_ERROR_GENERIC;
}

} // extern "C"
