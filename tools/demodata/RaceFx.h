// The race's effect models: the boost and slipstream roots of "fx.m3g",
// the police helicopter ("chopper.m3g", its searchlight add-on and
// texture) and the rain ("rain_add.m3g" and its texture).
//
// Every model is in the units the race gives it: a tenth of the player car
// group's scale (0.0128 world units per unit), except the slipstream boost
// (0.0256). The car faces +z, +y is up.
#pragma once

#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Node.h"

namespace demodata {

// fx root 19: two orange exhaust jets flickering over clip 9's time (the
// race animates it to the time within the clip) (count 0).
m3g::Node* buildBoostJets();
// fx root 13: the big flame, a wide plume just behind the car (placed 12
// chassis units back and 2 down by the race), flickering the same way.
m3g::Node* buildBigFlame();
// fx root 22: white air streaks running back along the car's sides and
// roof, a loop that fits clip 10.
m3g::Node* buildSlipstreamStreaks();
// fx root 23: a blue vortex round the car that widens, turns and fades
// over clip 12.
m3g::Node* buildSlipstreamBurst();

// The helicopter (resource 39): a police-blue body with a white stripe, the
// main rotor (user id 200) and the tail rotor (201) turning at any time,
// flying clips 41 (the tutorial's fly-by), 44 and 46 (the pursuit's two
// passes); its root carries the flight (count 0).
m3g::Group* buildChopper();
// Its add-on (resource 40): the searchlight's beam from under the nose.
m3g::Group* buildChopperAddOn();
// Texture 110: the helicopter's colour columns.
m3g::Image2D* buildChopperTexture();

// The rain (resource 62): crossed streaks falling round the car, over any
// world time (clip 42 is one of them).
m3g::Group* buildRain();
// Texture 284: a streak, fading towards its top.
m3g::Image2D* buildRainTexture();

}  // namespace demodata
