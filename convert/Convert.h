// The conversion engine: a SketchUp model, read through the SketchUp
// operations, becomes a ZVS scene.
//   K2XConvert.h       the library export K2X_Convert
//   K2XConverterEx.h   the converter: model walk, faces, materials
//   ModelSurvey.h      what the walk reaches, read once before it
//   MaterialTable.h    materials mapped ahead, read back by the walk
//   ElementVisibility.h  whether an element shows
//   MaterialColor.h    a coloured material as a scene colour
//   ResultCodes.h      result codes
//   Matrix4d.h         transforms down the walk
//   HiddenEdges.h      hidden-edge masks of triangles
//   MeshGroup.h        meshes collected per material
//   TextureFileName.h  names of texture files
#pragma once

#include "convert/ElementVisibility.h"
#include "convert/HiddenEdges.h"
#include "convert/K2XConvert.h"
#include "convert/K2XConverterEx.h"
#include "convert/MaterialColor.h"
#include "convert/MaterialTable.h"
#include "convert/Matrix4d.h"
#include "convert/MeshGroup.h"
#include "convert/ModelSurvey.h"
#include "convert/ResultCodes.h"
#include "convert/TextureFileName.h"
