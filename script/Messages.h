// The library's fixed texts: error messages, section names and default names.
#pragma once

namespace script::msg {

inline constexpr char16_t kSeparator[] = u"-> ";

// Errors.
inline constexpr char16_t kNoRootPart[] = u"ルートのパーツ階層がない";
inline constexpr char16_t kTooManyLights[] = u"光源の数が多すぎる";
inline constexpr char16_t kFileOpenFailed[] = u"ファイルオープンに失敗";
inline constexpr char16_t kFileWriteFailed[] = u"ファイル書き込みに失敗";
inline constexpr char16_t kCountOutOfRange[] = u"要素数が範囲外";
inline constexpr char16_t kInvalidTag[] = u"タグが不正";
inline constexpr char16_t kTextureFileNameNotSet[] = u"テクスチャファイル名が未設定";
inline constexpr char16_t kTextureFileMissing[] = u"テクスチャファイルが存在しない";
inline constexpr char16_t kVertexCountOutOfRange[] = u"頂点数が範囲外";
inline constexpr char16_t kNormalCountMismatch[] = u"ポリゴンの頂点座標の数と法線ベクトルの数が一致しない";

// Identities of the levels.
inline constexpr char16_t kUnitSection[] = u"ユニットセクション";
inline constexpr char16_t kColorSection[] = u"色セクション";
inline constexpr char16_t kTextureSection[] = u"テクスチャセクション";
inline constexpr char16_t kPartSection[] = u"パーツセクション";
inline constexpr char16_t kScene[] = u"シーン";
inline constexpr char16_t kActionSettings[] = u"動作設定";

// Default names; the %d ones take the list's size plus 1.
inline constexpr char16_t kNewPart[] = u"新規パーツ";
inline constexpr char16_t kPolygonPatch[] = u"多角形パッチ";
inline constexpr char16_t kNewColor[] = u"新規色%d";
inline constexpr char16_t kNewLight[] = u"新規光源%d";
inline constexpr char16_t kNewViewpoint[] = u"新規視点%d";
inline constexpr char16_t kNewGuidePath[] = u"新規導線%d";
inline constexpr char16_t kNewSensor[] = u"新規センサー%d";

// Files in the current working directory.
inline constexpr char16_t kErrorLogFile[] = u"ScriptErr.log";
inline constexpr char16_t kAccessMarkerFile[] = u"ACCESS.C";

} // namespace script::msg
