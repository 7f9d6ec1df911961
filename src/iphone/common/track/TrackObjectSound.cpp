// The player's engine sound (three cross-faded layers, pitch, flutter,
// nitro pitch and turbo, placed in 3D) and the cops' sirens.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"

// Drives looping engine layers and siren clips through the media manager from the car's speed,
// gear and frame-to-frame movement. fadeInEngineSound starts the loops, and updateEngineSound then
// resets their volume and pitch each frame. A siren is a chain of clips: activateSiren starts one,
// updateSiren repeats it or moves on, and deactivateSiren ends the chain. A policeGroup or siren
// of -1 means silence. This boost pitch is static, so it belongs to the class and not to one car.
float TrackObject::m_boostPitch = 0.0f;

namespace {

using M = MathExt;

AppEngine* engine() { return AppEngine::getCanvas(); }

MediaManager* media() {
  AppEngine* e = engine();
  return e ? e->mediaManager : nullptr;
}

float maxf(float a, float b) { return a > b ? a : b; }
int maxi(int a, int b) { return a > b ? a : b; }

// The velocity of a frame's motion, scaled by the reference distance, and
// the position, as floats.
void soundMotion(const midp::array<int>& now, const midp::array<int>& before, int dt, float* out) {
  // Merges three conversions: fixed point to float, milliseconds to seconds and the reference
  // distance. dt must not be 0, which both callers check first.
  const float k = TrackObject::SOUND3D_REF_DIST * 1000.0f / static_cast<float>(dt << 16);
  for (int i = 0; i < 3; ++i) {
    out[i] = static_cast<float>(now[i]) * M::FIXED_TO_FLOAT;
    out[3 + i] = k * static_cast<float>(now[i] - before[i]);
  }
}

}  // namespace

void TrackObject::fadeInEngineSound() {
  AppEngine* e = engine();
  MediaManager* mm = media();
  if (!e || !mm) return;
  const int layers[3] = {e->getCarEngineSoundHi(appearance), e->getCarEngineSoundMed(appearance),
                         e->getCarEngineSoundLo(appearance)};
  for (int id : layers) {
    // All layers start together at volume 0 and loop without end. Only the low layer is faded in
    // here; the others stay silent until updateEngineSound sets their volumes.
    mm->playMedia(PLAYER_SOUND_GROUP, id, 0);
    mm->setLoopCount(PLAYER_SOUND_GROUP, id, -1);
  }
  mm->fadeMediaVolumeTo(PLAYER_SOUND_GROUP, layers[2], static_cast<float>(ENGINEVOL_LOW_LIMIT), ENGINE_FADE_TIME,
                        nullptr);
  mm->playMedia(PLAYER_SOUND_GROUP, SOUND_TURBO, 0);
  mm->setLoopCount(PLAYER_SOUND_GROUP, SOUND_TURBO, -1);
  mm->fadeMediaVolumeTo(PLAYER_SOUND_GROUP, SOUND_TURBO, static_cast<float>(TURBOVOL_LOW_LIMIT), ENGINE_FADE_TIME,
                        nullptr);
}

void TrackObject::updateEngineSound(int dt) {
  if (dt <= 0) return;
  AppEngine* e = engine();
  MediaManager* mm = media();
  if (currentGear >= 0 && e && mm) {
    // Position within the gear's speed range: 0 at gearMin, 1 at gearMax. Boosting can push it
    // past 1, so it is capped there.
    float x = M::fixed16ToFloat(M::Fdiv(speed - gearMin, gearMax - gearMin));
    float w;
    const bool over = x > 1.0f;
    if (over) {
      x = 1.0f;
      w = 0.0f;
    } else {
      w = 1.0f - x;
    }
    const float g = static_cast<float>(currentGear);
    // Pitch slides from the low to the high limit across the gear, with both ends lowered a little
    // in higher gears, so it falls back at each upshift.
    float p = x * (PITCH_HIGH_LIMIT - g / PITCH_HIGH_FACTOR) + w * (PITCH_LOW_LIMIT - g / PITCH_LOW_FACTOR);
    if (p < PITCH_LOW_LIMIT) p = PITCH_LOW_LIMIT;
    if (p > PITCH_HIGH_LIMIT) p = PITCH_HIGH_LIMIT;

    const int base = over ? 100 : static_cast<int>(10.0f * x + 90.0f);
    // The high layer comes in above the middle of the range. The medium one peaks from 0.5 to 0.6
    // and fades to nothing at the top.
    const int hiRaw = static_cast<int>(static_cast<float>(base) * maxf((x - 0.5f) / 0.4f, 0.0f));
    const int medRaw = x < 0.5f ? static_cast<int>(static_cast<float>(base) * maxf(2.0f * x, 0.0f))
                                : static_cast<int>(static_cast<float>(base) -
                                                   static_cast<float>(base) * maxf((x - 0.6f) / 0.4f, 0.0f));
    const int hiW = static_cast<int>(static_cast<float>(maxi(hiRaw, 50)) * 0.5f);
    const int medW = static_cast<int>(static_cast<float>(maxi(medRaw, 20)) * 0.9f);
    // Minimum weights keep every layer faintly audible, and dividing by the total keeps the
    // overall loudness even. At x = 0.5, base is 95, hiW 25, medW 85 and total 180, which gives
    // volumes 14, 48 and 39.
    const int total = hiW + medW + 70;
    const int hi = e->getCarEngineSoundHi(appearance);
    const int med = e->getCarEngineSoundMed(appearance);
    const int lo = e->getCarEngineSoundLo(appearance);
    mm->setMediaVolume(PLAYER_SOUND_GROUP, hi, hiW * 100 / total + 1);
    mm->setMediaVolume(PLAYER_SOUND_GROUP, med, medW * 100 / total + 1);
    mm->setMediaVolume(PLAYER_SOUND_GROUP, lo, 7000 / total + 1);

    const float s = static_cast<float>(dt) / 1000.0f;
    if (isBoosting()) {
      // The boost raises the pitch to its 0.2 limit in a third of a second and lets it fall at
      // half that rate.
      m_boostPitch += s * 0.6f;
      if (m_boostPitch > 0.2f) m_boostPitch = 0.2f;
    } else if (m_boostPitch > 0.0f) {
      m_boostPitch -= s * 0.3f;
      if (m_boostPitch < 0.0f) m_boostPitch = 0.0f;
    }

    // A random shift of up to 0.015 per frame gives the flutter. It is drawn once so that the
    // three layers stay in tune with each other.
    p += static_cast<float>(e->rand(-983, 983)) / 65536.0f;
    mm->setMediaPitchFactor(PLAYER_SOUND_GROUP, hi, p + m_boostPitch);
    mm->setMediaPitchFactor(PLAYER_SOUND_GROUP, med, p + m_boostPitch);
    mm->setMediaPitchFactor(PLAYER_SOUND_GROUP, lo, p + m_boostPitch);
    mm->setMediaVolume(PLAYER_SOUND_GROUP, SOUND_TURBO, static_cast<int>(30.0f * x + 10.0f));
  }
  if (scene) {
    float v[6];
    soundMotion(worldPos, prevWorldPos, dt, v);
    scene->setStaticSoundPositions(v[0], v[1], v[2], v[3], v[4], v[5]);
  }
}

void TrackObject::loadPoliceSounds() {
  // With no scene or no free group the cop keeps group -1, and the siren methods then play
  // nothing.
  const int g = scene ? scene->getFreePoliceGroup() : -1;
  if (g != -1) {
    if (MediaManager* mm = media()) {
      for (int id = SOUND_SIREN_FIRST; id <= SOUND_SIREN_LAST; ++id) mm->loadMedia(g, id, 1);
      mm->setVolume(mm->getVolume());
    }
  }
  policeGroup = g;
}

void TrackObject::activateSiren(int dt) {
  AppEngine* e = engine();
  const int s = e ? e->rand(124, 125) : 124;
  if (policeGroup != -1) {
    if (MediaManager* mm = media()) mm->playMedia(policeGroup, s, 100);
  }
  // The counters are set before updateSiren runs, since it reads them and also places the new clip
  // at the car straight away.
  sirenCount = 0;
  siren = s;
  sirenRepeats = 1;
  updateSiren(dt);
}

void TrackObject::updateSiren(int dt) {
  if (policeGroup == -1 || siren == -1) return;
  MediaManager* mm = media();
  if (!mm) return;
  if (!mm->isMediaPlaying(policeGroup, siren)) {
    // Counts finished plays, the first one included: with sirenRepeats 2 the clip is replayed
    // once, then a new one is picked.
    ++sirenCount;
    if (sirenCount < sirenRepeats)
      mm->playMedia(policeGroup, siren, 100);
    else
      pickNewSirenSound();
  }
  if (dt > 0 && siren != -1) {
    float v[6];
    soundMotion(worldPos, prevWorldPos, dt, v);
    mm->setMediaPositionAndVelocity(policeGroup, siren, v[0], v[1], v[2], v[3], v[4], v[5]);
  }
}

void TrackObject::pickNewSirenSound() {
  AppEngine* e = engine();
  // Without an engine the lower bound is used, so the chain still moves on.
  const auto rnd = [e](int a, int b) { return e ? e->rand(a, b) : a; };
  int next = -1;
  int plays = 0;
  // The opening clips 124 and 125 lead to 122. From then on 122, 123 and 126 alternate at random,
  // and 126 is followed by one of the other two after a single play. An unknown clip ends the
  // chain with -1.
  switch (siren) {
    case 122:
    case 123:
      if (rnd(0, 1) == 0) {
        next = 126;
        plays = 1;
      } else if (siren == 122) {
        next = 123;
        plays = rnd(7, 12);
      } else {
        next = 122;
        plays = rnd(2, 3);
      }
      break;
    case 124:
    case 125:
      next = 122;
      plays = rnd(2, 3);
      break;
    case 126:
      if (rnd(0, 100) > 50) {
        next = 122;
        plays = rnd(2, 3);
      } else {
        next = 123;
        plays = rnd(7, 12);
      }
      break;
    default:
      break;
  }
  sirenRepeats = plays;
  siren = next;
  sirenCount = 0;
  if (policeGroup != -1 && siren != -1) {
    if (MediaManager* mm = media()) mm->playMedia(policeGroup, siren, 65);
  }
}

void TrackObject::deactivateSiren() {
  if (policeGroup != -1 && siren != -1) {
    if (MediaManager* mm = media()) mm->stopMedia(policeGroup, siren);
  }
  // Stops updateSiren from starting another clip. The sound group is kept, so activateSiren can be
  // called again.
  siren = -1;
}
