// The options of the converter's extended export, K2X_ConvertWithOptions:
// a plain C structure shared by the library and the programs that load it.
#pragma once

#include <cstdint>

// The extended export's options. The structure starts with its own size, so
// that it can grow: fields past `size` count as absent.
extern "C" {
typedef void (*K2XProgressFunc)(void* user, std::uint64_t facesDone, std::uint64_t facesTotal);

// Something the conversion left out or changed on the way, told as it
// happens. `subject` names what it concerns (UTF-16, zero-terminated, may be
// empty) and lives only during the call; the four sizes are set for
// K2X_NOTICE_TEXTURE_SCALED only. Subjects by kind:
//   HIDDEN_ELEMENT     the instance's or group's name as its part would carry
//                      it (the definition's name for an unnamed instance);
//                      empty for a face. Nothing inside a hidden instance or
//                      group is told, and the contents of a definition once
//                      however many instances place it.
//   HIDDEN_TAG         the tag's name, once per tag that left something out.
//   UNUSABLE_ELEMENT   a line saying what and why, e.g. `face (not planar)` or
//                      `texture "Oak" (tile size not positive)`; at most 100
//                      per reason, then `and 12 more faces (not planar)`.
//   TEXTURE_SCALED,
//   ALPHA_COLOUR_KEY   the material's name (the image file's when it has
//                      none), once per material; the colour key only when
//                      the image had fully transparent pixels.
//   IMAGE_UNSUPPORTED  the image file's name, once per material.
//   NO_VISIBLE_FACES   empty; once, after a successful conversion whose walk
//                      met no shown face (the scene is saved, and empty).
// Any other kind is told at most 100 times in a conversion, then once more
// with the subject `and N more`.
struct K2XNotice {
    std::uint32_t kind;  // K2X_NOTICE_*
    const char16_t* subject;
    std::int32_t fromWidth, fromHeight, toWidth, toHeight;
};
typedef void (*K2XNoticeFunc)(void* user, const K2XNotice* notice);

// What the written scene holds, filled when the conversion ends (also after
// a failure that still saved a scene; all zero when none was saved).
struct K2XConvertCounts {
    std::uint64_t parts;      // frames, the root part included
    std::uint64_t meshes;
    std::uint64_t triangles;
    std::uint64_t colours;    // materials written as plain colours
    std::uint64_t textures;   // materials written with a bitmap
};

// A file the conversion creates, told before anything is written into it:
// `path` is its full path (UTF-16, zero-terminated, living only during the
// call) and `kind` a K2X_FILE_* value. A caller that runs the conversion in a
// process of its own can remove these files when that process dies.
typedef void (*K2XFileFunc)(void* user, const char16_t* path, std::uint32_t kind);

// The progress, notice and file functions run on the converting thread, inside the
// conversion. They may set the cancel flag, read the notice, update a display
// and pump a window's messages. They must not throw nor jump out of the call,
// nor wait for another thread that calls the converter (it waits for this
// conversion to end). Calling K2X_Convert or K2X_ConvertWithOptions from them
// converts nothing and returns -988 at once.
//
// A cancelled conversion (-987) saves no scene: an earlier ZVS file stays as
// it was, and the bitmaps this conversion made are removed again. A bitmap
// that was there before is only replaced when the scene is saved, so it too
// stays as it was. Other failures still save what was converted.
struct K2XConvertOptions {
    std::uint32_t size;   // sizeof (K2XConvertOptions) as the caller knows it
    std::uint32_t flags;  // K2X_INHERIT_MATERIALS
    // Called now and then (a few hundred times at most) with the faces done
    // so far, never fewer than at the call before; may be null.
    K2XProgressFunc progress;
    void* progressUser;
    // The conversion stops with -987 once this points to 1; may be null.
    const volatile std::uint8_t* cancel;
    // Told of each K2XNotice; may be null.
    K2XNoticeFunc notice;
    void* noticeUser;
    // Filled at the end when not null.
    K2XConvertCounts* counts;
    // Told of each file the conversion creates; may be null.
    K2XFileFunc file = nullptr;
    void* fileUser = nullptr;
};
}

// A face side without a material of its own takes the paint of the nearest
// enclosing instance or group that has one.
inline constexpr std::uint32_t K2X_INHERIT_MATERIALS = 1;

inline constexpr std::uint32_t K2X_NOTICE_HIDDEN_ELEMENT = 1;     // hidden, left out
inline constexpr std::uint32_t K2X_NOTICE_HIDDEN_TAG = 2;         // on a hidden tag (layer), left out
inline constexpr std::uint32_t K2X_NOTICE_UNUSABLE_ELEMENT = 3;   // the model reader could not use it
inline constexpr std::uint32_t K2X_NOTICE_TEXTURE_SCALED = 4;     // bitmap scaled from..to
inline constexpr std::uint32_t K2X_NOTICE_ALPHA_COLOUR_KEY = 5;   // transparency turned into a colour key
inline constexpr std::uint32_t K2X_NOTICE_IMAGE_UNSUPPORTED = 6;  // an image kind the converter cannot read
inline constexpr std::uint32_t K2X_NOTICE_NO_VISIBLE_FACES = 7;   // the model shows no face: the scene is empty

inline constexpr std::uint32_t K2X_FILE_TEMPORARY = 1;  // removed or moved into place before the call returns
inline constexpr std::uint32_t K2X_FILE_CREATED = 2;    // stays (the output, a bitmap), where no file was
inline constexpr std::uint32_t K2X_FILE_REPLACED = 3;   // stays, in place of an earlier file of that name
