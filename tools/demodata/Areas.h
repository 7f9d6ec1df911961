// One writer per data area of the bundle, each in its own source file.
#pragma once

#include "Bundle.h"

namespace demodata {

bool writeEngine(const Bundle& bundle);  // Engine.cpp
bool writeCars(const Bundle& bundle);    // Cars.cpp
bool writeTracks(const Bundle& bundle);  // Tracks.cpp: tracks, splines, track objects
bool writeEvents(const Bundle& bundle);  // Events.cpp
bool writeTunershop(const Bundle& bundle);  // TunerShop.cpp
bool writeAppearances(const Bundle& bundle);  // Appearances.cpp
bool writeMedia(const Bundle& bundle);        // Media.cpp: interface sounds, music, the movie
bool writeAnim3D(const Bundle& bundle);       // Anim3D.cpp: the 3D clip table
bool writeRaceData(const Bundle& bundle);    // RaceData.cpp: the race scene's own 3D files
bool writeRaceCamera(const Bundle& bundle);  // RaceCamera.cpp: the camera rig and the race's sounds
bool writeRaceFx(const Bundle& bundle);      // RaceFx.cpp: the helicopter, the rain and their textures
bool writeRaceTracks(const Bundle& bundle);  // RaceTracks.cpp: districts, track-data files, objects, skies
bool writeCars3D(const Bundle& bundle);       // Cars3D.cpp: chassis, rig, wheels, effects, car textures
bool writeOverlay(const Bundle& bundle);      // Overlay.cpp: "quads.bin" and its images
bool writeAnim2D(const Bundle& bundle);       // Anim2D.cpp: the 2D animations, sub-images, palette
bool writePictures(const Bundle& bundle);     // Pictures.cpp: the 2D animations' PNG pictures
bool writeMoreGames(const Bundle& bundle);    // MoreGames.cpp: the promotion module's folder "moregames/"
bool writeText(const Bundle& bundle);         // Text.cpp: the text bank and the fonts
bool writeEngineSounds(const Bundle& bundle);  // EngineSounds.cpp: engine loops, turbo, gears, sirens, horn
bool writeGarage(const Bundle& bundle);        // Garage.cpp: the menu's garage and alley sets
bool writeMenuData(const Bundle& bundle);      // MenuData.cpp: the menu scene's own sounds

// The version text Engine.cpp writes.
extern const char* const kVersionText;

}  // namespace demodata
