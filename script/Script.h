// The ZVS scene library: the object model of a scene and its serialisation to
// a ZVS file. Build a ZVScene, give it colours and textures (AddColor and
// AddTexture return the indices shapes refer to), a root ZVFrame tree holding
// ZVMesh shapes, then call Save. Containers keep copies of what they are given
// (except AddShape and AddChild, which take ownership of the pointer); Clone
// results belong to the caller. Write failures travel as ZVScriptError and are
// collected in the error chain; Save stops them and returns false.
#pragma once

#include "script/DataBlockMap.h"
#include "script/ErrorChain.h"
#include "script/MemoryStream.h"
#include "script/Messages.h"
#include "script/ZVActionParam.h"
#include "script/ZVActionUnit.h"
#include "script/ZVCoord.h"
#include "script/ZVFace.h"
#include "script/ZVFileStream.h"
#include "script/ZVFrame.h"
#include "script/ZVMaterial.h"
#include "script/ZVMesh.h"
#include "script/ZVPartialWrap.h"
#include "script/ZVPrimitiveShape.h"
#include "script/ZVScene.h"
#include "script/ZVSceneElement.h"
#include "script/ZVScriptError.h"
#include "script/ZVScriptObject.h"
#include "script/ZVSensorUnit.h"
#include "script/ZVStream.h"
#include "script/ZVString.h"
#include "script/ZVStringA.h"
#include "script/ZVTexture.h"
#include "script/ZVTextureParam.h"
