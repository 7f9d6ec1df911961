/*
 * Checks which player class Manager::createPlayer picks for a file and how the registry keeps,
 * updates and drops players. Each parameterized case writes its sounds and movie into the app
 * folders, creates a player by name and tells its class by dynamic_cast, then checks state,
 * reference count and registry size. The last two tests call Manager::update by hand on FakePlayer
 * objects, which record the flag every update passes them. Those two drain the shared registry
 * first; counts are otherwise compared with one taken earlier in the same test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "FakePlayer.h"
#include "SoundFiles.h"
#include "iphone/microedition/media/Manager.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneCoreAudio.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneVideo.h"
#include "support/AppFolders.h"

namespace {

using mediatest::FakePlayer;
using midp::Manager;
using midp::Player;
namespace audio = platform::audio;

// None is what remains when no cast succeeds, so a null player counts as None too.
enum class Made { None, Effect, Streaming, Movie };

struct FactoryCase {
  const char* name;
  Made made;
};

// gtest finds this overload through the argument's namespace and prints the file name when a case
// fails.
void PrintTo(const FactoryCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class CreatePlayer : public ::testing::TestWithParam<FactoryCase> {
 protected:
  void SetUp() override {
    const std::string& b = folders.bundle;
    // 2205 frames at 22050 Hz make a tenth of a second.
    ASSERT_TRUE(mediatest::writeSine(b + "/beep.wav", 2205));
    ASSERT_TRUE(mediatest::writeSine(b + "/beep24.wav", 2205, 1, 22050, audio::SampleEncoding::Signed24));
    ASSERT_TRUE(mediatest::writeSine(b + "/ulaw.wav", 2205, 1, 22050, audio::SampleEncoding::ULaw));
    ASSERT_TRUE(
        mediatest::writeSine(b + "/music.caf", 2205, 2, 44100, audio::SampleEncoding::Signed16, audio::FileKind::Caf));
    // With a playable file here, a null player for "../outside.wav" comes from the path and not
    // from a lack of sound data.
    ASSERT_TRUE(mediatest::writeSine(folders.tmp / "app/outside.wav", 2205));
    // The movie case still expects a player, so creation must not depend on the movie's content,
    // while noise.wav is refused although it begins with RIFF. Each temporary stream closes at the
    // end of its statement, so the files are complete before a player is made.
    std::ofstream(b + "/movie.m4v") << "not really a movie";
    std::ofstream(b + "/noise.wav") << "RIFF garbage that is no WAVE file at all";
  }
  void TearDown() override { mediatest::resetAudio(); }

  testsupport::AppFolders folders;
};

TEST_P(CreatePlayer, PicksThePlayerByFileType) {
  const FactoryCase& c = GetParam();
  int before = Manager::registeredCount();
  Player* p = Manager::createPlayer(new midp::String(c.name));
  Made made = Made::None;
  // dynamic_cast of a null pointer gives null, so a refused file falls through all three tests.
  if (dynamic_cast<midp::PlayerIPhoneOpenAL*>(p))
    made = Made::Effect;
  else if (dynamic_cast<midp::PlayerIPhoneCoreAudio*>(p))
    made = Made::Streaming;
  else if (dynamic_cast<midp::PlayerIPhoneVideo*>(p))
    made = Made::Movie;
  EXPECT_EQ(made, c.made) << c.name;
  if (p) {
    // The caller's and the registry's; a movie's platform object holds one
    // more until the movie closes.
    EXPECT_EQ(p->getRefCount(), made == Made::Movie ? 3 : 2);
    EXPECT_EQ(p->state.load(), Player::UNREALIZED);
    EXPECT_EQ(Manager::registeredCount(), before + 1);
    // Closing must come before the release: it makes the platform object give up its reference,
    // which would otherwise keep the player alive.
    if (made == Made::Movie) p->close();
    midp::DECREF(p);
  } else {
    EXPECT_EQ(Manager::registeredCount(), before);
  }
}

// One leading slash is accepted, two are not. Among the .wav files the encoding decides: 24-bit
// samples still give an effect, mu-law is streamed.
INSTANTIATE_TEST_SUITE_P(
    Manager, CreatePlayer,
    ::testing::Values(FactoryCase{"beep.wav", Made::Effect}, FactoryCase{"/beep.wav", Made::Effect},
                      FactoryCase{"//beep.wav", Made::None}, FactoryCase{"beep24.wav", Made::Effect},
                      FactoryCase{"ulaw.wav", Made::Streaming}, FactoryCase{"music.caf", Made::Streaming},
                      FactoryCase{"movie.m4v", Made::Movie}, FactoryCase{"missing.m4v", Made::None},
                      FactoryCase{"missing.wav", Made::None}, FactoryCase{"noise.wav", Made::None},
                      FactoryCase{"../outside.wav", Made::None}, FactoryCase{"", Made::None}));

TEST(Manager, CreatePlayerOfNullName) { EXPECT_EQ(Manager::createPlayer(nullptr), nullptr); }

TEST(Manager, ReleasedPlayerDiesAtTheNextUpdate) {
  mediatest::drainRegistry();
  bool destroyed = false;
  Player* p = Manager::registerPlayer(new FakePlayer(false, &destroyed));
  Manager::update();
  EXPECT_FALSE(destroyed);  // the caller still holds it
  EXPECT_EQ(static_cast<FakePlayer*>(p)->updates, std::vector<bool>{false});
  midp::DECREF(p);
  EXPECT_FALSE(destroyed);  // the registry's reference keeps it until then
  // Taken after the release, yet it still includes the player, hence one less after the update.
  int before = Manager::registeredCount();
  Manager::update();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Manager::registeredCount(), before - 1);
}

TEST(Manager, StartedExclusivePlayerPausesTheOthersAndFreesOpenAL) {
  mediatest::drainRegistry();
  auto* effect = static_cast<FakePlayer*>(Manager::registerPlayer(new FakePlayer()));
  auto* movie = static_cast<FakePlayer*>(Manager::registerPlayer(new FakePlayer(true)));
  midp::PlayerIPhoneOpenAL::createShared();
  ASSERT_TRUE(midp::PlayerIPhoneOpenAL::doesSharedContextExist());

  Manager::update();  // the movie is not started yet
  EXPECT_TRUE(midp::PlayerIPhoneOpenAL::doesSharedContextExist());

  // Sets the state directly, without start(), since the state and the exclusive flag are what
  // update looks at here.
  movie->stateTransition(Player::STARTED);
  Manager::update();
  EXPECT_FALSE(midp::PlayerIPhoneOpenAL::doesSharedContextExist());
  // A sound effect made a new context meanwhile: the next update frees it again.
  midp::PlayerIPhoneOpenAL::createShared();
  Manager::update();
  EXPECT_FALSE(midp::PlayerIPhoneOpenAL::doesSharedContextExist());

  movie->stateTransition(Player::REALIZED);
  Manager::update();
  // One entry for each of the four updates: before the start, twice while started, and after the
  // return to REALIZED. The exclusive player is passed the same flag as the other.
  EXPECT_EQ(effect->updates, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(movie->updates, effect->updates);
  midp::DECREF(effect);
  midp::DECREF(movie);
  mediatest::resetAudio();
}

}  // namespace
