/*
 * Runs an engine frame by frame and checks how audio sources move through their clips, obey play,
 * stop and pause, and reach an audio device. The fixture puts a one-second silent clip on
 * `source`, and MakeSource adds sources with lengths of their own. A test calls Play, lets
 * RunFrames advance the engine, then compares the source's time with frames / 60 times pitch.
 * State carries over between the steps of a test, so the order of its calls matters.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/AudioSource.h"
#include "support/TestWorld.h"

namespace {

using platform::AudioClip;
using platform::AudioSource;

// Room for the rounding that adds up when frame times are summed; positions that must be exactly
// zero are compared with EXPECT_EQ instead.
constexpr double kTolerance = 1e-9;

class AudioSourceTest : public testing_support::TestWorld {
protected:
    AudioSource* source = nullptr;

    void SetUp() override { source = &MakeSource("Sound", 1.0); }

    AudioSource& MakeSource(const char* name, double clipSeconds) {
        AudioSource& made = engine.CreateObject(name).AddComponent<AudioSource>();
        made.SetClip(std::make_shared<const AudioClip>(AudioClip::Silent("clip", clipSeconds)));
        return made;
    }
};

// --- The play position ------------------------------------------------------------------------

TEST_F(AudioSourceTest, PositionFollowsTheRealClockTimesPitch) {
    // The expected position is frames / 60 * pitch with timeScale left out: 30 frames at pitch 0.5
    // give 0.25 s, while 30 frames at time scale 0.25 or 0 still give 0.5 s. A negative pitch
    // neither moves the position nor ends playback.
    const struct {
        const char* name;
        float pitch;
        double timeScale;
        int frames;
        double expected;
    } cases[] = {
        {"normal", 1.0f, 1.0, 30, 0.5},
        {"high pitch", 2.0f, 1.0, 15, 0.5},
        {"low pitch", 0.5f, 1.0, 30, 0.25},
        {"slowed game", 1.0f, 0.25, 30, 0.5},
        {"paused game clock", 1.0f, 0.0, 30, 0.5},
        {"negative pitch holds", -1.0f, 1.0, 30, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten seconds is far beyond the longest run here, so no case ends by reaching the clip's
        // end.
        AudioSource& s = MakeSource(c.name, 10.0);
        ASSERT_TRUE(s.SetPitch(c.pitch));
        // The engine is shared by the cases, so the scale must be set in each round or the last
        // one would leak into the next.
        engine.SetTimeScale(c.timeScale);
        ASSERT_TRUE(s.Play());
        RunFrames(c.frames);
        EXPECT_NEAR(s.time(), c.expected, kTolerance);
        EXPECT_TRUE(s.isPlaying());
        s.Stop();
    }
}

// A source started during a frame starts moving in the next one, whether the starter's Update
// runs before or after the source's own per-frame step.
class Starter : public platform::Component {
public:
    AudioSource* target = nullptr;
    std::uint64_t onFrame = 0;
    int order = 0;
    int ExecutionOrder() const override { return order; }
    void Update() override {
        if (engine().time().frameCount == onFrame) target->Play();
    }
};

TEST_F(AudioSourceTest, StartedInAFrameMovesFromTheNextWhateverTheOrder) {
    for (int order : {-1000, 1000}) {
        SCOPED_TRACE(order);
        AudioSource& s = MakeSource("Started", 10.0);
        auto& starter = engine.CreateObject("Starter").AddComponent<Starter>();
        starter.order = order;
        starter.target = &s;
        // With frameCount at N, frame N + 2 is the second of the two run next. The source is then
        // started but still at 0; the third frame moves it by one kFrame.
        starter.onFrame = engine.time().frameCount + 2;
        RunFrames(2);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_EQ(s.time(), 0.0);
        RunFrames(1);
        EXPECT_NEAR(s.time(), kFrame, kTolerance);
        // The second round uses the same engine, so this round's starter is removed and its source
        // silenced first.
        engine.Destroy(&starter.gameObject());
        s.Stop();
    }
}

TEST_F(AudioSourceTest, NonLoopingSourceStopsAtTheClipEnd) {
    ASSERT_TRUE(source->Play());
    RunFrames(59);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 59 * kFrame, kTolerance);
    // Sixty frames of 1/60 s sum to just under 1 s; the end still counts as reached.
    RunFrames(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);
    RunFrames(5);
    EXPECT_EQ(source->time(), 0.0);
}

TEST_F(AudioSourceTest, LoopingSourceWraps) {
    source->loop = true;
    source->Play();
    RunFrames(90);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5, 1e-6);
    RunFrames(30);
    EXPECT_TRUE(source->isPlaying());
    // After 120 frames the position sits on the seam, and rounding may put it just above 0 or just
    // below 1; the distance to the nearer end covers both.
    EXPECT_LT(std::min(source->time(), 1.0 - source->time()), 1e-6);

    // A frame longer than the clip still lands inside it.
    source->SetPitch(3.5f);
    // One frame of 1 s at pitch 3.5 moves 3.5 s. Taking the length off just once would leave about
    // 2.5, outside the clip; dropping whole clip lengths leaves 0.5.
    RunFrames(1, 1.0);
    EXPECT_NEAR(source->time(), 0.5, 1e-6);
}

// --- Control ----------------------------------------------------------------------------------

TEST_F(AudioSourceTest, StopPauseAndReplay) {
    source->Play();
    RunFrames(30);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);
    RunFrames(3);
    EXPECT_EQ(source->time(), 0.0);

    source->Play();
    RunFrames(12);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // Ten paused frames add nothing: 12 frames give 0.2 s, and 6 more after UnPause give 0.3 s.
    RunFrames(10);
    EXPECT_NEAR(source->time(), 0.2, kTolerance);
    source->UnPause();
    RunFrames(6);
    EXPECT_NEAR(source->time(), 0.3, kTolerance);

    // Play while playing starts over; the mixer sees a new play id.
    const auto id = source->playId();
    source->Play();
    EXPECT_EQ(source->time(), 0.0);
    EXPECT_NE(source->playId(), id);

    // Stopped with a position set: Play starts there.
    source->Stop();
    ASSERT_TRUE(source->SetTime(0.75));
    source->Play();
    RunFrames(6);
    EXPECT_NEAR(source->time(), 0.85, kTolerance);
}

TEST_F(AudioSourceTest, PlayNeedsAClipAndAnActiveSource) {
    AudioSource& silent = engine.CreateObject("NoClip").AddComponent<AudioSource>();
    EXPECT_FALSE(silent.Play());
    EXPECT_FALSE(silent.isPlaying());
    EXPECT_EQ(silent.clipLength(), 0.0);

    source->gameObject().SetActive(false);
    EXPECT_FALSE(source->Play());
    source->gameObject().SetActive(true);

    // Switching a playing source off silences it; changing its clip stops it too.
    source->Play();
    RunFrames(6);
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0);
    source->SetEnabled(true);
    source->Play();
    RunFrames(6);
    source->SetClip(std::make_shared<const AudioClip>(AudioClip::Silent("other", 2.0)));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clipLength(), 2.0);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysEachTimeItIsEnabled) {
    auto& object = engine.CreateObject("Music");
    // Inactive before the component is added, so playOnAwake and the clip are in place by the time
    // the object is first enabled with the source on it.
    object.SetActive(false);
    AudioSource& music = object.AddComponent<AudioSource>();
    music.playOnAwake = true;
    music.SetClip(std::make_shared<const AudioClip>(AudioClip::Silent("theme", 5.0)));
    EXPECT_FALSE(music.isPlaying());
    object.SetActive(true);
    EXPECT_TRUE(music.isPlaying());
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_TRUE(music.isPlaying());

    EXPECT_FALSE(source->playOnAwake);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, SettersClampAndRefuseNonsense) {
    // Finite volumes are clamped to 0..1 and accepted; NaN returns false and leaves the last
    // value, here 0.8, in place.
    EXPECT_TRUE(source->SetVolume(1.5f));
    EXPECT_EQ(source->volume(), 1.0f);
    EXPECT_TRUE(source->SetVolume(-0.2f));
    EXPECT_EQ(source->volume(), 0.0f);
    EXPECT_TRUE(source->SetVolume(0.8f));
    EXPECT_FALSE(source->SetVolume(std::nanf("")));
    EXPECT_EQ(source->volume(), 0.8f);

    EXPECT_TRUE(source->SetPitch(1.2f));
    EXPECT_FALSE(source->SetPitch(std::nanf("")));
    EXPECT_FALSE(source->SetPitch(INFINITY));
    EXPECT_EQ(source->pitch(), 1.2f);

    EXPECT_TRUE(source->SetTime(-3.0));
    EXPECT_EQ(source->time(), 0.0);
    EXPECT_TRUE(source->SetTime(7.0));
    EXPECT_LT(source->time(), 1.0);
    EXPECT_FALSE(source->SetTime(std::nan("")));
    EXPECT_LT(source->time(), 1.0);
}

TEST(AudioClipTest, LengthFromSamplesOrSeconds) {
    EXPECT_DOUBLE_EQ(AudioClip::FromSamples("hit", std::vector<float>(22050, 0.1f), 44100).length, 0.5);
    // A rate of zero gives length 0 rather than a division by zero; negative and NaN seconds also
    // become 0.
    EXPECT_EQ(AudioClip::FromSamples("bad", std::vector<float>(100, 0.1f), 0).length, 0.0);
    EXPECT_DOUBLE_EQ(AudioClip::Silent("coin", 0.25).length, 0.25);
    EXPECT_EQ(AudioClip::Silent("bad", -1.0).length, 0.0);
    EXPECT_EQ(AudioClip::Silent("bad", std::nan("")).length, 0.0);
}

// --- The device ------------------------------------------------------------------------------

TEST_F(AudioSourceTest, DeviceIsHandedThePlayingSourcesEachFrame) {
    platform::NullAudioDevice device;
    platform::ConnectAudioDevice(engine, device);
    // 0.1 s is six frames, so by the seventh frame this source has ended and one is still playing.
    AudioSource& other = MakeSource("Other", 0.1);
    source->Play();
    other.Play();
    RunFrames(1);
    EXPECT_EQ(device.frames(), 1u);
    EXPECT_EQ(device.lastPlayingCount(), 2u);
    RunFrames(6);  // the short one has ended
    EXPECT_EQ(device.lastPlayingCount(), 1u);
    engine.Destroy(&source->gameObject());
    RunFrames(1);
    EXPECT_EQ(device.lastPlayingCount(), 0u);
    // 1 + 6 + 1 frames: the device is called in the last one too, although nothing plays.
    EXPECT_EQ(device.frames(), 8u);
}

}  // namespace
