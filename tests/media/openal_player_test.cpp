// The sound-effect player against OpenAL Soft: its silent output for the
// states, its loopback device where time must pass sample by sample.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "SoundFiles.h"
#include "iphone/microedition/media/Manager.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"
#include "platform/app/Clock.h"
#include "support/AppFolders.h"

namespace {

using midp::Player;
using midp::PlayerIPhoneOpenAL;
namespace audio = platform::audio;

// Each test runs with its own bundle folder and its own list of players. The OpenAL device and
// context are shared by the players, so a test must leave neither a player nor an output mode
// behind for the next one.
class OpenALPlayer : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT ended the test early. The players are released before the audio
  // reset, so none of them outlives the state it was made under.
  void TearDown() override {
    for (Player* p : made) midp::DECREF(p);
    mediatest::resetAudio();
  }

  // A player for a new sound file of `frames` frames in the bundle.
  PlayerIPhoneOpenAL* effect(int frames, int channels = 1,
                             audio::SampleEncoding enc = audio::SampleEncoding::Signed16) {
    // The name comes from the number of players made so far: sound0.wav, then sound1.wav. It stays
    // unique because open() adds each player to the list.
    std::string name = "sound" + std::to_string(made.size()) + ".wav";
    // The rate is fixed at 22050, so 22050 * 5 frames last five seconds. A failed write gives
    // null, which the callers catch with ASSERT_NE.
    if (!mediatest::writeSine(folders.bundle + "/" + name, frames, channels, 22050, enc)) return nullptr;
    return open(name);
  }
  PlayerIPhoneOpenAL* open(const std::string& name) {
    Player* p = midp::Manager::createPlayer(new midp::String(name.c_str()));
    // Stored before the cast, so a player of another class is still released although the caller
    // gets null.
    if (p) made.push_back(p);
    return dynamic_cast<PlayerIPhoneOpenAL*>(p);
  }

  static ALint sourceInt(ALuint source, ALenum what) {
    // OpenAL writes nothing when the name or the query is invalid. The -1 then survives and cannot
    // be mistaken for AL_FALSE or for buffer 0.
    ALint v = -1;
    alGetSourcei(source, what, &v);
    return v;
  }
  static ALfloat sourceFloat(ALuint source, ALenum what) {
    ALfloat v = -1;
    alGetSourcef(source, what, &v);
    return v;
  }
  static ALint bufferInt(ALuint buffer, ALenum what) {
    ALint v = -1;
    alGetBufferi(buffer, what, &v);
    return v;
  }
  // Mixes `frames` frames on the loopback device: playback advances that far.
  static void render(int frames) {
    // Two 16-bit values per frame, as the loopback output is stereo. A failing ASSERT below ends
    // only this helper, not the test that called it.
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    ASSERT_TRUE(audio::renderLoopback(PlayerIPhoneOpenAL::sharedDevice(), out.data(), frames));
  }

  testsupport::AppFolders folders;
  // Holds one reference to each created player until TearDown gives it back. Tests may close or
  // stop a player but must not release it.
  std::vector<Player*> made;
};

// The layout written to the file, and the layout the OpenAL buffer must report after loading. The
// two differ where the samples are converted.
struct FormatCase {
  int channels;
  audio::SampleEncoding encoding;
  int alChannels;
  int alBits;
};

// Found by GoogleTest through the argument type, so a failing case is reported with readable
// values instead of raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.channels << " channels, encoding " << static_cast<int>(c.encoding);
}

// OpenALPlayer is a plain fixture, so the parameter interface is added beside it. This gives the
// cases both effect() and GetParam().
class OpenALFormats : public OpenALPlayer, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(OpenALFormats, RealizeFillsOneBufferOfWholeFrames) {
  const FormatCase& c = GetParam();
  PlayerIPhoneOpenAL* p = effect(1000, c.channels, c.encoding);
  ASSERT_NE(p, nullptr);
  p->realize();
  EXPECT_EQ(p->state.load(), Player::REALIZED);
  EXPECT_STREQ(p->contentType->c_str(), "audio/x-wav");
  // Buffer name 0 means no buffer in OpenAL, and the queries below need a real one.
  ASSERT_NE(p->buffer, 0u);
  EXPECT_EQ(bufferInt(p->buffer, AL_CHANNELS), c.alChannels);
  EXPECT_EQ(bufferInt(p->buffer, AL_BITS), c.alBits);
  EXPECT_EQ(bufferInt(p->buffer, AL_FREQUENCY), 22050);
  // The size is in bytes after conversion. Mono Signed16 gives 1000 * 1 * 16 / 8 = 2000, and the
  // six-channel file, mixed down to two channels, gives 1000 * 2 * 16 / 8 = 4000.
  EXPECT_EQ(bufferInt(p->buffer, AL_SIZE), 1000 * c.alChannels * c.alBits / 8);
}

// Eight-bit samples stay eight-bit only with one or two channels. The three-channel Unsigned8 file
// needs conversion and so comes out as 16-bit stereo.
INSTANTIATE_TEST_SUITE_P(PlayerIPhoneOpenAL, OpenALFormats,
                         ::testing::Values(FormatCase{1, audio::SampleEncoding::Unsigned8, 1, 8},
                                           FormatCase{1, audio::SampleEncoding::Signed16, 1, 16},
                                           FormatCase{2, audio::SampleEncoding::Unsigned8, 2, 8},
                                           FormatCase{2, audio::SampleEncoding::Signed16, 2, 16},
                                           // Wider samples and more channels are converted.
                                           FormatCase{1, audio::SampleEncoding::Signed24, 1, 16},
                                           FormatCase{1, audio::SampleEncoding::Float32, 1, 16},
                                           FormatCase{6, audio::SampleEncoding::Signed16, 2, 16},
                                           FormatCase{3, audio::SampleEncoding::Unsigned8, 2, 16}));

TEST_F(OpenALPlayer, PrefetchBindsASourceThatStartPlays) {
  // Five seconds of sound, so that it cannot run out between start() and the check for AL_PLAYING.
  PlayerIPhoneOpenAL* p = effect(22050 * 5);
  ASSERT_NE(p, nullptr);
  p->setPosition(1, 2, 3);  // kept for the source made later
  p->prefetch();
  EXPECT_EQ(p->state.load(), Player::PREFETCHED);
  // Read once and used to the end of the test. The checks after stop() and the second start()
  // therefore also show that the player keeps its source instead of making a new one.
  ALuint s = p->source;
  ASSERT_NE(s, 0u);
  EXPECT_EQ(sourceInt(s, AL_BUFFER), static_cast<ALint>(p->buffer));
  EXPECT_EQ(sourceInt(s, AL_LOOPING), AL_FALSE);
  EXPECT_FLOAT_EQ(sourceFloat(s, AL_GAIN), 1.0f);
  EXPECT_FLOAT_EQ(sourceFloat(s, AL_REFERENCE_DISTANCE), 5.0f);
  ALfloat pos[3] = {0, 0, 0};
  alGetSourcefv(s, AL_POSITION, pos);
  EXPECT_EQ(std::vector<float>(pos, pos + 3), (std::vector<float>{1, 2, 3}));

  p->start();
  EXPECT_EQ(p->state.load(), Player::STARTED);
  EXPECT_EQ(sourceInt(s, AL_SOURCE_STATE), AL_PLAYING);

  p->stop();  // the buffer is detached; the next start prefetches again
  EXPECT_EQ(p->state.load(), Player::REALIZED);
  EXPECT_EQ(sourceInt(s, AL_BUFFER), 0);
  // From REALIZED, start() goes through prefetch, which binds the buffer again. The sound data
  // itself was kept by stop().
  p->start();
  EXPECT_EQ(sourceInt(s, AL_BUFFER), static_cast<ALint>(p->buffer));
  EXPECT_EQ(sourceInt(s, AL_SOURCE_STATE), AL_PLAYING);
}

// Stop detaches the buffer only from a started sound. Here the state falls back to REALIZED while
// the source keeps its buffer.
TEST_F(OpenALPlayer, StopOfAPrefetchedSoundKeepsItsBuffer) {
  PlayerIPhoneOpenAL* p = effect(2205);
  ASSERT_NE(p, nullptr);
  p->prefetch();
  p->stop();
  EXPECT_EQ(p->state.load(), Player::REALIZED);
  EXPECT_EQ(sourceInt(p->source, AL_BUFFER), static_cast<ALint>(p->buffer));
}

TEST_F(OpenALPlayer, StopOfAnUnrealizedSoundReadsIt) {
  PlayerIPhoneOpenAL* p = effect(2205);
  ASSERT_NE(p, nullptr);
  p->stop();
  EXPECT_EQ(p->state.load(), Player::REALIZED);
  // Stop went through realize, so the file is loaded: 2205 mono frames of two bytes are 4410
  // bytes.
  EXPECT_EQ(bufferInt(p->buffer, AL_SIZE), 2205 * 2);
}

// Destroying the context makes the player's source and buffer names worthless while its state
// still says STARTED. Start must therefore compare contexts and not rely on the state alone, or it
// would treat the sound as already running.
TEST_F(OpenALPlayer, StartAfterTheContextWasDestroyedRebuildsEverything) {
  PlayerIPhoneOpenAL* p = effect(22050 * 5);
  ASSERT_NE(p, nullptr);
  p->start();
  ASSERT_EQ(p->state.load(), Player::STARTED);

  PlayerIPhoneOpenAL::destroyShared();  // as the registry does for a movie
  EXPECT_FALSE(PlayerIPhoneOpenAL::doesSharedContextExist());
  p->setVolume(10);  // on a dead source: no effect, no harm

  p->start();
  EXPECT_TRUE(PlayerIPhoneOpenAL::doesSharedContextExist());
  // The player records the context its names belong to. After the rebuild it must be the new
  // shared one.
  EXPECT_EQ(p->context, PlayerIPhoneOpenAL::s_sharedContext.load());
  EXPECT_EQ(p->state.load(), Player::STARTED);
  ASSERT_NE(p->source, 0u);
  EXPECT_TRUE(alIsBuffer(p->buffer));
  // The whole file is loaded again: 22050 * 5 frames of two bytes are 220500 bytes.
  EXPECT_EQ(bufferInt(p->buffer, AL_SIZE), 22050 * 5 * 2);
  EXPECT_EQ(sourceInt(p->source, AL_BUFFER), static_cast<ALint>(p->buffer));
  EXPECT_EQ(sourceInt(p->source, AL_SOURCE_STATE), AL_PLAYING);
  // The volume of 10 set while the source was dead is not carried over, so the new source has full
  // gain.
  EXPECT_FLOAT_EQ(sourceFloat(p->source, AL_GAIN), 1.0f);
}

// OpenAL names are plain numbers that a new context may hand out again, so the old player's source
// number can equal the fresh one's. Each setter has to check the context before it touches a
// source.
TEST_F(OpenALPlayer, SettersOfAPlayerFromAnOldContextLeaveTheNewOnesSources) {
  PlayerIPhoneOpenAL* old = effect(2205);
  ASSERT_NE(old, nullptr);
  old->prefetch();
  PlayerIPhoneOpenAL::destroyShared();
  PlayerIPhoneOpenAL* fresh = effect(2205);
  ASSERT_NE(fresh, nullptr);
  fresh->prefetch();  // a new context, whose first source may get the old number
  old->setVolume(10);
  old->setPitchFactor(2.0f);
  old->setLoopCount(-1);
  EXPECT_FLOAT_EQ(sourceFloat(fresh->source, AL_GAIN), 1.0f);
  EXPECT_FLOAT_EQ(sourceFloat(fresh->source, AL_PITCH), 1.0f);
  EXPECT_EQ(sourceInt(fresh->source, AL_LOOPING), AL_FALSE);
  // Without a live source the volume reads as 0, not as the 10 set above.
  EXPECT_EQ(old->getVolume(), 0);
  // Closing the old player deletes nothing of the new context.
  old->close();
  EXPECT_TRUE(alIsSource(fresh->source));
  EXPECT_TRUE(alIsBuffer(fresh->buffer));
}

TEST_F(OpenALPlayer, StartAfterTheEndRewindsAndUpdateReturnsAOneShotToRealized) {
  // Chosen before the player makes its context. From here on the sound advances only when render()
  // is called, so the offsets below are exact.
  audio::setOutputMode(audio::OutputMode::Loopback);
  PlayerIPhoneOpenAL* p = effect(220);
  ASSERT_NE(p, nullptr);
  p->start();
  render(100);
  // The offset equals the number of rendered frames, so the loopback mixes at the file's own rate.
  EXPECT_EQ(sourceInt(p->source, AL_SAMPLE_OFFSET), 100);
  p->start();  // still playing: nothing changes
  EXPECT_EQ(sourceInt(p->source, AL_SAMPLE_OFFSET), 100);

  // 100 + 400 frames go past the 220 in the file, so the source stops by itself. The player does
  // not learn of it until start() or update() looks at the source.
  render(400);
  EXPECT_EQ(sourceInt(p->source, AL_SOURCE_STATE), AL_STOPPED);
  EXPECT_EQ(p->state.load(), Player::STARTED);  // until the next update
  p->start();                                   // finished: played again from the start
  EXPECT_EQ(sourceInt(p->source, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(sourceInt(p->source, AL_SAMPLE_OFFSET), 0);

  p->update(false);  // still playing
  EXPECT_EQ(p->state.load(), Player::STARTED);
  render(400);
  // The second pass has ended too, and this time update() finds the stopped source and moves the
  // state back to REALIZED.
  p->update(false);
  EXPECT_EQ(p->state.load(), Player::REALIZED);
}

TEST_F(OpenALPlayer, LoopingIsSetOnTheSourceOnceItExists) {
  audio::setOutputMode(audio::OutputMode::Loopback);
  PlayerIPhoneOpenAL* p = effect(220);
  ASSERT_NE(p, nullptr);
  p->setLoopCount(-1);  // no source yet: lost
  p->prefetch();
  EXPECT_EQ(sourceInt(p->source, AL_LOOPING), AL_FALSE);
  p->setLoopCount(-1);
  EXPECT_EQ(sourceInt(p->source, AL_LOOPING), AL_TRUE);
  EXPECT_EQ(p->getLoopCount(), 0);  // the count itself is not kept

  p->start();
  // About nine passes of 220 frames. Without looping the source would have stopped and the update
  // would have returned the player to REALIZED.
  render(2000);
  p->update(false);
  EXPECT_EQ(sourceInt(p->source, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(p->state.load(), Player::STARTED);
  p->stop();
  EXPECT_EQ(sourceInt(p->source, AL_SOURCE_STATE), AL_INITIAL);  // stopped and rewound
  EXPECT_EQ(p->state.load(), Player::REALIZED);

  // The loop flag can still be changed after stop(), because the source stays alive. A count of 0
  // clears what -1 set.
  p->setLoopCount(0);
  EXPECT_EQ(sourceInt(p->source, AL_LOOPING), AL_FALSE);
}

TEST_F(OpenALPlayer, ControlsActOnTheSource) {
  PlayerIPhoneOpenAL* p = effect(2205);
  ASSERT_NE(p, nullptr);
  // The two getters differ without a source: volume falls back to 0, pitch to the neutral 1.
  EXPECT_EQ(p->getVolume(), 0);  // no source yet
  EXPECT_FLOAT_EQ(p->getPitchFactor(), 1.0f);
  p->prefetch();
  ALuint s = p->source;

  p->setVolume(50);
  // Volume is a percentage and gain a factor, so 50 becomes 50 / 100 = 0.5.
  EXPECT_FLOAT_EQ(sourceFloat(s, AL_GAIN), 0.5f);
  p->setVolume(150);  // not clamped here
  EXPECT_FLOAT_EQ(sourceFloat(s, AL_GAIN), 1.5f);
  EXPECT_EQ(p->getVolume(), 150);
  p->setPitchFactor(1.25f);
  EXPECT_FLOAT_EQ(p->getPitchFactor(), 1.25f);
  p->setReferenceDistance(12.0f);
  EXPECT_FLOAT_EQ(sourceFloat(s, AL_REFERENCE_DISTANCE), 12.0f);
  p->setRolloffFactor(0.5f);
  EXPECT_FLOAT_EQ(sourceFloat(s, AL_ROLLOFF_FACTOR), 0.5f);
  p->setVelocity(4, 5, 6);
  ALfloat v[3] = {0, 0, 0};
  alGetSourcefv(s, AL_VELOCITY, v);
  EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{4, 5, 6}));
}

TEST_F(OpenALPlayer, ControlsByName) {
  PlayerIPhoneOpenAL* p = effect(100);
  ASSERT_NE(p, nullptr);
  auto control = [&](const char* name) { return p->getControl(new midp::String(name)); };
  // The cast goes through the named interface, so the comparison is with the Control part of
  // exactly that interface and not just with any part of the player.
  EXPECT_EQ(control("VolumeControl"), static_cast<midp::Control*>(static_cast<midp::VolumeControl*>(p)));
  EXPECT_EQ(control("PitchControl"), static_cast<midp::Control*>(static_cast<midp::PitchControl*>(p)));
  EXPECT_EQ(control("PositionControl"), static_cast<midp::Control*>(static_cast<midp::PositionControl*>(p)));
  EXPECT_EQ(control("RateControl"), nullptr);
  EXPECT_EQ(control(""), nullptr);
  EXPECT_FALSE(p->isExclusive());
  // Duration and media time are not tracked for effects: both calls return 0, whatever time is
  // asked for.
  EXPECT_EQ(p->getDuration(), 0);
  EXPECT_EQ(p->setMediaTime(5000), 0);
}

TEST_F(OpenALPlayer, WithoutADeviceEverythingRunsSilently) {
  // With no output there is no context and no source, yet the states must move as usual so that
  // callers need no special case.
  audio::setOutputMode(audio::OutputMode::None);
  PlayerIPhoneOpenAL* p = effect(2205);
  ASSERT_NE(p, nullptr);
  p->setLoopCount(-1);
  p->start();
  EXPECT_EQ(p->state.load(), Player::STARTED);
  EXPECT_FALSE(PlayerIPhoneOpenAL::doesSharedContextExist());
  EXPECT_EQ(p->source.load(), 0u);
  p->setVolume(50);
  EXPECT_EQ(p->getVolume(), 0);
  // A missing source must not be taken for a finished one. The player stays STARTED until it is
  // stopped.
  p->update(false);
  EXPECT_EQ(p->state.load(), Player::STARTED);
  p->stop();
  EXPECT_EQ(p->state.load(), Player::REALIZED);
  PlayerIPhoneOpenAL::setListenerPosition(1, 2, 3);
}

// A device that appears later is found, tried at most once a second; each
// streak of failures says so once.
TEST_F(OpenALPlayer, AMissingDeviceIsTriedAgainEachSecondWithOneLinePerStreak) {
  // A hand-moved clock lets the test stand just before and exactly on the one-second limit without
  // sleeping.
  platform::ManualClock clock(7000000000LL);
  PlayerIPhoneOpenAL::setDeviceClock(&clock);
  audio::setOutputMode(audio::OutputMode::None);
  PlayerIPhoneOpenAL* p = effect(2205);
  ASSERT_NE(p, nullptr);
  testing::internal::CaptureStderr();
  p->start();
  EXPECT_EQ(p->source.load(), 0u);
  // Each step of a full second allows a new attempt. These fail as well, but they belong to the
  // streak begun by start() and print nothing more.
  for (int i = 0; i < 3; ++i) {
    clock.advanceMillis(1000);
    PlayerIPhoneOpenAL::createShared();
  }
  EXPECT_FALSE(PlayerIPhoneOpenAL::doesSharedContextExist());

  audio::setOutputMode(audio::OutputMode::System);  // the device appears
  // 999 ms after the last failed attempt, so the device is not tried although it would now open.
  clock.advanceMillis(999);
  // The player counts as STARTED even while silent. Stopping it first makes start() prefetch
  // again, and with that ask for the context.
  p->stop();
  p->start();
  EXPECT_FALSE(PlayerIPhoneOpenAL::doesSharedContextExist()) << "tried again within the second";
  // 999 + 1 ms completes the second. The refused call in between did not restart the wait.
  clock.advanceMillis(1);
  p->stop();
  p->start();
  EXPECT_TRUE(PlayerIPhoneOpenAL::doesSharedContextExist());
  EXPECT_NE(p->source.load(), 0u);
  EXPECT_EQ(sourceInt(p->source, AL_SOURCE_STATE), AL_PLAYING);

  // Gone again: a new streak, a new line.
  PlayerIPhoneOpenAL::destroyShared();
  audio::setOutputMode(audio::OutputMode::None);
  // These two calls, a second apart, add one line between them, not two.
  PlayerIPhoneOpenAL::createShared();
  clock.advanceMillis(1000);
  PlayerIPhoneOpenAL::createShared();
  const std::string said = testing::internal::GetCapturedStderr();
  // The clock is a local of this test while the setting is static, so it must be taken back before
  // the clock goes out of scope.
  PlayerIPhoneOpenAL::setDeviceClock(nullptr);
  const std::string line = "sound effects: no audio output device; trying again every second, silent meanwhile\n";
  // The whole captured text is compared, so an extra line from any retry would fail here.
  EXPECT_EQ(said, line + line);
}

TEST_F(OpenALPlayer, ListenerSettersNeedAContext) {
  PlayerIPhoneOpenAL::setListenerPosition(1, 2, 3);  // no context: nothing
  PlayerIPhoneOpenAL::createShared();
  // Filled with -1 so that the zeros expected below must come from OpenAL. They show that the
  // position set before the context existed was dropped, unlike a player's own setPosition().
  ALfloat pos[3] = {-1, -1, -1};
  alGetListenerfv(AL_POSITION, pos);
  EXPECT_EQ(std::vector<float>(pos, pos + 3), (std::vector<float>{0, 0, 0}));

  midp::Manager::setListenerPosition(1, 2, 3);
  midp::Manager::setListenerVelocity(4, 5, 6);
  // The first three values are the forward direction and the last three the up direction, the
  // order AL_ORIENTATION uses.
  midp::Manager::setListenerOrientation(0, 0, 1, 0, 1, 0);
  alGetListenerfv(AL_POSITION, pos);
  EXPECT_EQ(std::vector<float>(pos, pos + 3), (std::vector<float>{1, 2, 3}));
  alGetListenerfv(AL_VELOCITY, pos);
  EXPECT_EQ(std::vector<float>(pos, pos + 3), (std::vector<float>{4, 5, 6}));
  ALfloat orientation[6] = {};
  alGetListenerfv(AL_ORIENTATION, orientation);
  EXPECT_EQ(std::vector<float>(orientation, orientation + 6), (std::vector<float>{0, 0, 1, 0, 1, 0}));
}

TEST_F(OpenALPlayer, ShortOrEmptyFilesLoadWhatTheyHold) {
  // A header that announces 2 seconds over a data chunk cut after 1001 bytes.
  ASSERT_TRUE(mediatest::writeSine(folders.bundle + "/whole.wav", 44100));
  std::ifstream in(folders.bundle + "/whole.wav", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text(bytes.begin(), bytes.end());
  size_t data = text.find("data");
  ASSERT_NE(data, std::string::npos);
  // Keeps the header up to the "data" tag, its four bytes and the four-byte length after it, then
  // 1001 bytes of samples. The length field itself still announces the full 88200 bytes.
  bytes.resize(data + 8 + 1001);
  std::ofstream(folders.bundle + "/cut.wav", std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
  ASSERT_TRUE(mediatest::writeSine(folders.bundle + "/empty.wav", 0));

  PlayerIPhoneOpenAL* cut = open("cut.wav");
  ASSERT_NE(cut, nullptr);
  cut->start();
  EXPECT_EQ(cut->state.load(), Player::STARTED);
  // A mono 16-bit frame takes two bytes, so 1001 bytes hold 500 frames and the odd last byte is
  // dropped.
  EXPECT_EQ(bufferInt(cut->buffer, AL_SIZE), 1000);  // whole frames only

  PlayerIPhoneOpenAL* empty = open("empty.wav");
  ASSERT_NE(empty, nullptr);
  empty->start();
  // A file without samples is no error: the player starts with a buffer of size 0.
  EXPECT_EQ(empty->state.load(), Player::STARTED);
  EXPECT_EQ(bufferInt(empty->buffer, AL_SIZE), 0);
}

TEST_F(OpenALPlayer, ClassName) {
  PlayerIPhoneOpenAL* p = effect(10);
  ASSERT_NE(p, nullptr);
  midp::Class* c = p->getClass();
  midp::String* name = c->getName();
  EXPECT_STREQ(name->c_str(), "javax.microedition.media.iphone.PlayerIPhoneOpenAL");
  // The class can be named but not used to create a player, so newInstance() gives null.
  EXPECT_EQ(c->newInstance(), nullptr);
  // getClass() and getName() both return new objects that the caller must delete.
  delete name;
  delete c;
}

}  // namespace
