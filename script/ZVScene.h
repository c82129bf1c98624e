// The in-memory document of one ZVS file and its writer. The scene stores
// copies of everything it is given and owns them. Save writes the whole file
// atomically: a failed save leaves no partial file and any earlier file as it
// was, and reports false; with logging enabled the error chain goes to
// "ScriptErr.log" (UTF-8, one line) in the current working directory.
#pragma once

#include "script/ZVFrame.h"
#include "script/ZVMaterial.h"
#include "script/ZVSceneElement.h"
#include "script/ZVScriptObject.h"
#include "script/ZVSensorUnit.h"
#include "script/ZVTexture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ZVScene : public ZVScriptObject {
public:
    // Lights a file can carry.
    static constexpr std::size_t kMaxLights = 16;

    ZVScene() = default;
    ZVScene(const ZVScene&) = delete;
    ZVScene& operator=(const ZVScene&) = delete;
    ~ZVScene() override;

    // The whole file.
    void Write(ZVStream& stream) override;

    // True when the whole file was written, flushed, closed and put in place.
    virtual bool Save(const char16_t* path, int mode);
    virtual void SetUnit(std::uint16_t unit);
    // Names an unnamed part "新規パーツ" (on the caller's object), then keeps
    // its Clone, replacing the earlier root; null removes the root.
    virtual void SetRootPart(ZVFrame* part);
    virtual void AddPart(ZVFrame* part);
    // The Add operations name an unnamed argument by the list's default name
    // (on the caller's object), keep a copy, and return its index, or -1 when
    // nothing was added.
    virtual int AddColor(ZVMaterial* color);
    virtual int AddTexture(ZVTexture* texture);
    virtual int AddLight(ZVSceneElement* light);
    virtual int AddViewpoint(ZVSceneElement* viewpoint);
    virtual int AddBackground(ZVTexture* background);
    virtual int AddGuidePath(ZVSceneElement* guidePath);
    virtual int AddSensor(ZVSensorUnit* sensor);
    virtual void SetViewValues(float first, float second);
    virtual void ClearParts();
    virtual void ClearColors();
    virtual void ClearTextures();
    virtual void ClearLights();
    virtual void ClearViewpoints();
    virtual void ClearBackgrounds();
    virtual void ClearGuidePaths();
    virtual void ClearSensors();
    virtual void SetErrorLogEnabled(int enabled);
    virtual void WriteHeader(ZVStream& stream);
    virtual void WriteUnitSection(ZVStream& stream);
    virtual void WriteColorSection(ZVStream& stream);
    virtual void WriteTextureSection(ZVStream& stream);
    virtual void WritePartSection(ZVStream& stream);
    virtual void WriteLightSection(ZVStream& stream);
    virtual void WriteViewSection(ZVStream& stream);
    virtual void WriteBackgroundSection(ZVStream& stream);
    virtual void WriteGuidePathSection(ZVStream& stream);
    virtual void WriteSensorSection(ZVStream& stream);
    virtual void WriteEnvmSection(ZVStream& stream);
    void WriteGrdwSection(ZVStream& stream);
    void WriteGintSection(ZVStream& stream);
    void WriteThckSection(ZVStream& stream);

    std::uint16_t GetUnit() const { return m_unit; }
    const ZVFrame* GetRootPart() const { return m_rootPart.get(); }
    std::size_t GetPartCount() const { return m_parts.size(); }
    std::size_t GetColorCount() const { return m_colors.size(); }
    const ZVMaterial& GetColor(std::size_t index) const { return *m_colors[index]; }
    std::size_t GetTextureCount() const { return m_textures.size(); }
    const ZVTexture& GetTexture(std::size_t index) const { return *m_textures[index]; }
    std::size_t GetLightCount() const { return m_lights.size(); }
    std::size_t GetViewpointCount() const { return m_viewpoints.size(); }
    std::size_t GetBackgroundCount() const { return m_backgrounds.size(); }
    std::size_t GetGuidePathCount() const { return m_guidePaths.size(); }
    std::size_t GetSensorCount() const { return m_sensors.size(); }
    int GetErrorLogEnabled() const { return m_errorLogEnabled; }

    // Values no operation changes; kept public for users who write them directly.
    std::int32_t m_formatNumber = 10;
    float m_gintValue = -1.0f;
    float m_thckValues[3] = {-1.0f, -1.0f, -1.0f};
    std::int32_t m_envmValue = -1;
    std::vector<float> m_grdwLists[3];

private:
    void WriteToFile(const char16_t* path, int mode);
    void WriteErrorLog(const char16_t* message);

    std::uint16_t m_unit = 2;
    std::vector<std::unique_ptr<ZVMaterial>> m_colors;
    std::vector<std::unique_ptr<ZVTexture>> m_textures;
    std::unique_ptr<ZVFrame> m_rootPart;
    std::vector<std::unique_ptr<ZVFrame>> m_parts;
    float m_viewValues[2] = {0.0f, 0.0f};
    std::int32_t m_errorLogEnabled = 0;
    std::vector<std::unique_ptr<ZVSceneElement>> m_viewpoints;
    std::vector<std::unique_ptr<ZVSceneElement>> m_lights;
    std::vector<std::unique_ptr<ZVTexture>> m_backgrounds;
    std::vector<std::unique_ptr<ZVSceneElement>> m_guidePaths;
    std::vector<std::unique_ptr<ZVSensorUnit>> m_sensors;
};
