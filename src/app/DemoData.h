// What the demo's bundle holds, shared by the demo and the tool that writes
// the bundle (tools/demodata): the world's file name and user ids, the
// resource ids of the files the loaders look up by id, and the text ids.
#pragma once

namespace demodata {

// The world: one World root, read with the M3G loader.
inline constexpr const char* WORLD_FILE = "demo_world.m3g";
// User ids of the world's objects.
inline constexpr int CAMERA_ID = 1;
inline constexpr int CAR_ID = 2;
inline constexpr int STREET_ID = 3;  // road, pavements, lamps and houses, scrolled by a track

// Resource ids (ResourceManager::RESOURCE_FILENAMES_LIST).
inline constexpr int TEXT_HEADER_RESOURCE = 537;      // "hdr"
inline constexpr int FONT_DESCRIPTOR_RESOURCE = 520;  // "0font_large.rff"
inline constexpr int FONT_IMAGE_RESOURCE = 522;       // "0font_large_white.png"
inline constexpr int SOUND_RESOURCE = 460;            // "sfx_menu_button.wav"
inline constexpr int BUTTON_IMAGE_RESOURCE = 197;     // "texture_menu_button_icon_sound.m3g"

// The text bank: one language, its name the only header string, then one
// chunk of the demo's lines.
inline constexpr int TEXT_CHUNK = 1;
inline constexpr int TITLE_TEXT_ID = 1;
inline constexpr int HINT_TEXT_ID = 2;

// The overlay ("quads.bin"): one group holding the sound button.
inline constexpr int BUTTON_GROUP = 0;
inline constexpr int BUTTON_QUAD = 0;
// The button's centre and size in landscape pixels.
inline constexpr int BUTTON_X = 440;
inline constexpr int BUTTON_Y = 280;
inline constexpr int BUTTON_SIZE = 64;

}  // namespace demodata
