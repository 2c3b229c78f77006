/*
 * Turns started clips and a loop's note list into interleaved stereo, block by block. Calls that
 * start, stop or fade something take the mutex and edit the voice table, the ramps or the music
 * position. Mix and Skip take the same mutex and run MixBlock, which starts the notes due, renders
 * or advances each voice by channel, then applies channel gain, the pause fade and, when there is
 * output, the limiter. Functions ending in Locked, and MixBlock, Render and Advance, expect the
 * lock to be held already. Id 0 marks a free slot, so ending a voice is just that write.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/MusicLoop.h"
#include "platform/audio/SoundClip.h"

namespace platform {

namespace {

// A stop never shorter than this: an instant cut clicks.
constexpr float kMinFade = 0.004f;
constexpr float kPauseFade = 0.008f;

// The step per frame that covers `delta` in `seconds`: 1 over 0.1 s is 1/4410. `seconds` must be
// above zero; callers pass a positive constant, clamp it or test it first.
float PerFrame(float delta, float seconds) { return delta / (seconds * static_cast<float>(Mixer::kSampleRate)); }

}  // namespace

// `release_` is the share of the limiter's envelope kept per frame: after 4410 frames about 37% is
// left. The bus holds one stereo block, so MixBlock must not be given more than kBlock frames.
Mixer::Mixer() : bus_(2 * kBlock, 0.f), release_(std::exp(-1.f / (0.1f * static_cast<float>(kSampleRate)))) {
    musicFade_.value = musicFade_.target = 1;
}

// Effects and music have separate quotas, 32 and 16 of the 48 slots, so neither can push the other
// out. Answers 0 for an empty clip, or when the quota is full of loops, which are never replaced.
uint32_t Mixer::StartLocked(const SoundClip& clip, Channel ch, float gain, float pitch, float pan, bool loop, bool music,
                            uint32_t delay) {
    if (clip.length() == 0) return 0;
    const int limit = music ? kMaxMusicVoices : kMaxVoices - kMaxMusicVoices;
    int used = 0;
    Voice* freeSlot = nullptr;
    Voice* oldest = nullptr;
    for (Voice& v : voices_) {
        if (!v.id) {
            if (!freeSlot) freeSlot = &v;
            continue;
        }
        if (v.music != music) continue;
        ++used;
        // Ids count up, so the lowest one belongs to the voice started first.
        if (!v.loop && (!oldest || v.id < oldest->id)) oldest = &v;
    }
    Voice* slot = used < limit ? freeSlot : nullptr;
    if (!slot) slot = oldest;  // the oldest one-shot has had most of its say
    if (!slot) return 0;
    Voice v;
    v.clip = &clip;
    if (!deferSamples_) v.data = clip.data();
    v.length = clip.length();
    v.id = nextId_++;
    // Zero means a free slot, so the counter steps over it when it wraps.
    if (nextId_ == 0) nextId_ = 1;
    v.delay = delay;
    // Playback rate in 32.32 fixed point: pitch 1 gives 2^32, one clip frame per output frame, and
    // 1.5 gives 6442450944. The lower clamp keeps the step above zero, so a one-shot is sure to
    // reach its end.
    v.step = static_cast<uint64_t>(std::llround(static_cast<double>(std::clamp(pitch, 0.05f, 8.f)) * 4294967296.0));
    v.gain = gain * SoundClip::kScale;  // samples are 16-bit
    pan = std::clamp(pan, -1.f, 1.f);
    // Balance, not constant power: a centred voice keeps its level on both sides.
    v.left = std::min(1.f, 1.f - pan);
    // Pan 0.5 gives left 0.5 and right 1; pan -1 gives left 1 and right 0.
    v.right = std::min(1.f, 1.f + pan);
    v.channel = ch;
    v.loop = loop;
    v.music = music;
    *slot = v;
    return v.id;
}

// Voices started here have the music flag off, even on the Music channel, so they count against
// the effects' quota and PlayMusic does not fade them. The voice keeps a pointer to the clip,
// which must outlive it.
uint32_t Mixer::Play(const SoundClip& clip, Channel channel, float gain, float pitch, float pan, bool loop) {
    // The samples are made here, on the caller's thread, not under the lock the device waits on.
    if (!deferSamples_) clip.data();
    std::lock_guard<std::mutex> lock(mutex_);
    return StartLocked(clip, channel, gain, pitch, pan, loop, false, 0);
}

// The fade starts from the present level. Its floor of 0.001 keeps the step below zero even for a
// note that has barely faded in, because a step of 0 would mean a steady voice.
void Mixer::StopLocked(Voice& v, float fadeSeconds) {
    if (!v.id) return;
    if (v.delay) {  // not heard yet
        v.id = 0;
        return;
    }
    // Linear to silence from wherever its level is; a faster fade already running is kept.
    float step = -PerFrame(std::max(v.fade, 0.001f), std::max(fadeSeconds, kMinFade));
    // Steps here are negative, so the smaller is the faster: from full level, a stop over 0.004 s
    // (about -0.0057 a frame) replaces one over 0.1 s (about -0.00023), but not the reverse.
    if (v.fadeStep >= 0 || step < v.fadeStep) v.fadeStep = step;
}

// An id whose voice has ended matches no slot, so a late stop does nothing.
void Mixer::Stop(uint32_t voice, float fadeSeconds) {
    if (!voice) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_)
        if (v.id == voice) StopLocked(v, fadeSeconds);
}

void Mixer::StopChannel(Channel channel, float fadeSeconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_)
        if (v.id && v.channel == channel) StopLocked(v, fadeSeconds);
}

void Mixer::SetChannelGain(Channel channel, float gain, float fadeSeconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    Ramp& r = channels_[static_cast<int>(channel)];
    r.target = gain;
    // PerFrame would divide by zero here, so the gain is set outright and any ramp dropped.
    if (fadeSeconds <= 0) {
        r.value = gain;
        r.step = 0;
    } else {
        r.step = PerFrame(gain - r.value, fadeSeconds);
    }
}

float Mixer::channelGain(Channel channel) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return channels_[static_cast<int>(channel)].value;
}

// Old notes fade on their own envelopes while the new piece starts at frame 0, so the two overlap.
// `musicFade_` is not applied to the output: SequenceLocked copies its level and slope into the
// notes it starts. The loop is held by pointer and must outlive its playing.
void Mixer::PlayMusic(const MusicLoop* loop, float fadeSeconds) {
    // Its instruments are made before the lock: the device's thread never synthesises.
    if (loop && !deferSamples_) loop->Prepare();
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_)
        if (v.id && v.music) StopLocked(v, fadeSeconds);
    music_ = loop;
    musicPos_ = 0;
    musicNext_ = 0;
    if (fadeSeconds > 0) {
        musicFade_.value = 0;
        musicFade_.target = 1;
        musicFade_.step = PerFrame(1.f, fadeSeconds);
    } else {
        musicFade_ = Ramp{};
    }
}

const MusicLoop* Mixer::music() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return music_;
}

void Mixer::SetPaused(bool paused) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (paused == paused_) return;
    paused_ = paused;
    // A short fade each way: a cut mid-wave would click.
    master_.target = paused ? 0.f : 1.f;
    // A change halfway through a fade goes on from the level reached. If no block was mixed
    // between pause and resume, the value is still 1 and the step comes out as 0.
    master_.step = PerFrame(master_.target - master_.value, kPauseFade);
}

bool Mixer::paused() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
}

// A voice that is fading out still counts as playing. Id 0 is turned away first, since it would
// match a free slot.
bool Mixer::IsPlaying(uint32_t voice) const {
    if (!voice) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Voice& v : voices_)
        if (v.id == voice) return true;
    return false;
}

int Mixer::ActiveVoices() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Voice& v : voices_) n += v.id != 0;
    return n;
}

int Mixer::ActiveVoices(Channel channel) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Voice& v : voices_) n += v.id != 0 && v.channel == channel;
    return n;
}

// Starts the notes that fall within the next `frames` frames, each with a delay that puts it on
// its exact frame. The notes must be sorted by start, because `musicNext_` only moves forward
// until the loop wraps.
void Mixer::SequenceLocked(int frames) {
    // With a length of 0 the loop below would never use up `remaining`.
    if (!music_ || music_->loopLength() == 0) return;
    const auto& notes = music_->notes();
    const uint32_t loopLength = music_->loopLength();
    uint32_t remaining = static_cast<uint32_t>(frames);
    uint32_t offset = 0;
    // One pass for each stretch up to the loop's end. With length 10000, position 9500 and 1024
    // frames, the first pass covers 500 frames and the second 524 from the top, so a note at 0
    // gets delay 500.
    while (remaining > 0) {
        uint32_t end = std::min(loopLength, musicPos_ + remaining);
        for (; musicNext_ < notes.size() && notes[musicNext_].start < end; ++musicNext_) {
            const MusicLoop::Note& n = notes[musicNext_];
            uint32_t delay = offset + (n.start - musicPos_);
            // Sequenced voices never loop, so a full quota gives up its oldest note; 0 comes back
            // only for an empty clip.
            uint32_t id = StartLocked(*n.clip, Channel::Music, n.gain * music_->gain(), n.pitch, n.pan, false, true, delay);
            // A note started while the piece fades in joins the fade where it is.
            if (id && musicFade_.step > 0)
                for (Voice& v : voices_)
                    if (v.id == id) {
                        // MixBlock moves `musicFade_` on after this call, so its value belongs to
                        // the block's first frame and the delay adds the rest. At 0.5 in a 0.6 s
                        // fade, a note 441 frames in starts at about 0.517.
                        float at = musicFade_.value + musicFade_.step * static_cast<float>(delay);
                        v.fade = std::min(1.f, at);
                        v.fadeStep = v.fade < 1 ? musicFade_.step : 0;
                    }
        }
        uint32_t used = end - musicPos_;
        offset += used;
        remaining -= used;
        musicPos_ = end;
        if (musicPos_ >= loopLength) {
            musicPos_ = 0;
            musicNext_ = 0;
        }
    }
}

void Mixer::MakeDeferredSamples() {
    std::lock_guard<std::mutex> lock(mutex_);
    deferSamples_ = false;
    if (music_) music_->Prepare();
    for (Voice& v : voices_)
        if (v.id && !v.data) v.data = v.clip->data();
}

// The lock is held over all the blocks, so a start or stop from another thread lands between two
// calls, not inside one.
void Mixer::Mix(float* out, int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (frames > 0) {
        int n = std::min(frames, kBlock);
        MixBlock(out, n);
        out += 2 * n;
        frames -= n;
    }
}

// Resamples by linear interpolation: the position's upper 32 bits pick the frame and the lower 32
// the blend, so 2.25 gives d[2] + 0.25 * (d[3] - d[2]). On the last frame `idx + 1` equals the
// length, so the data needs one sample beyond it.
void Mixer::Render(Voice& v, float* bus, int i, int frames) {
    constexpr float kFrac = 1.f / 4294967296.f;
    if (!v.data) v.data = v.clip->data();
    const int16_t* d = v.data;
    const uint64_t end = static_cast<uint64_t>(v.length) << 32;
    uint64_t p = v.pos;
    const uint64_t step = v.step;
    if (v.fadeStep == 0) {
        // The common case, kept tight: a steady level.
        const float gl = v.gain * v.fade * v.left, gr = v.gain * v.fade * v.right;
        for (; i < frames; ++i) {
            uint32_t idx = static_cast<uint32_t>(p >> 32);
            const float a = d[idx], b = d[idx + 1];
            float s = a + (b - a) * (static_cast<float>(static_cast<uint32_t>(p)) * kFrac);
            bus[2 * i] += s * gl;
            bus[2 * i + 1] += s * gr;
            p += step;
            if (p >= end) {
                if (!v.loop) {
                    v.id = 0;
                    return;
                }
                p %= end;  // a loop shorter than one step wraps more than once
            }
        }
        v.pos = p;
        return;
    }
    for (; i < frames; ++i) {
        uint32_t idx = static_cast<uint32_t>(p >> 32);
        const float a = d[idx], b = d[idx + 1];
        float s = (a + (b - a) * (static_cast<float>(static_cast<uint32_t>(p)) * kFrac)) * v.gain * v.fade;
        bus[2 * i] += s * v.left;
        bus[2 * i + 1] += s * v.right;
        v.fade += v.fadeStep;
        if (v.fade <= 0) {
            v.id = 0;
            return;
        }
        // The fade-in is done; with the step at 0 the next block takes the steady path.
        if (v.fade >= 1) {
            v.fade = 1;
            v.fadeStep = 0;
        }
        p += step;
        if (p >= end) {
            if (!v.loop) {
                v.id = 0;
                return;
            }
            p %= end;
        }
    }
    v.pos = p;
}

// Cuts the frames into blocks as Mix does, because some ramps move once per block and other sizes
// could round differently.
void Mixer::Skip(int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (frames > 0) {
        int n = std::min(frames, kBlock);
        MixBlock(nullptr, n);
        frames -= n;
    }
}

// Must keep Render's order, fade before position, and its end tests, or a skipped run would free
// voices at other times than a mixed one.
void Mixer::Advance(Voice& v, int i, int frames) {
    const uint64_t end = static_cast<uint64_t>(v.length) << 32;
    const uint64_t step = v.step;
    if (v.fadeStep == 0) {
        // A steady voice moves on in one step.
        const uint64_t p = v.pos + static_cast<uint64_t>(frames - i) * step;
        // From frame 500, 1024 frames at pitch 1 reach 1524. In a clip of 1200 a one-shot ends,
        // and a loop goes on at 324.
        if (p < end) {
            v.pos = p;
        } else if (!v.loop) {
            v.id = 0;
        } else {
            v.pos = p % end;
        }
        return;
    }
    uint64_t p = v.pos;
    for (; i < frames; ++i) {
        if (v.fadeStep != 0) {
            v.fade += v.fadeStep;
            if (v.fade <= 0) {
                v.id = 0;
                return;
            }
            if (v.fade >= 1) {
                v.fade = 1;
                v.fadeStep = 0;
            }
        }
        p += step;
        if (p >= end) {
            if (!v.loop) {
                v.id = 0;
                return;
            }
            p %= end;
        }
    }
    v.pos = p;
}

// `out` null: the same bookkeeping, frame for frame, with no samples made.
void Mixer::MixBlock(float* out, int frames) {
    if (out) std::fill(out, out + 2 * frames, 0.f);
    // Paused and faded out: the voices wait where they are.
    if (paused_ && master_.value <= 0) return;
    // Notes start first, so those due in this block are heard in it.
    SequenceLocked(frames);
    // This only tracks the level for notes started in later blocks. The fade only rises, so
    // reaching the target ends it.
    if (musicFade_.step != 0) {
        musicFade_.value += musicFade_.step * static_cast<float>(frames);
        if (musicFade_.value >= musicFade_.target) musicFade_ = Ramp{};
    }
    float* bus = bus_.data();
    for (int ch = 0; ch < kChannels; ++ch) {
        bool any = false;
        if (out) std::fill(bus, bus + 2 * frames, 0.f);
        for (Voice& v : voices_) {
            if (!v.id || static_cast<int>(v.channel) != ch) continue;
            any = true;
            int i = 0;
            // A note's delay is shorter than the block it was started in, so it is used up here
            // and the voice begins at frame `skip`.
            if (v.delay) {
                uint32_t skip = std::min<uint32_t>(v.delay, static_cast<uint32_t>(frames));
                v.delay -= skip;
                i = static_cast<int>(skip);
            }
            if (out) Render(v, bus, i, frames);
            else Advance(v, i, frames);
        }
        Ramp& r = channels_[ch];
        if (!any) {
            // Silent channels still finish their fades.
            if (r.step != 0) {
                r.value += r.step * static_cast<float>(frames);
                // True once a rising ramp has reached its target or a falling one has gone below
                // it; the value then snaps to the target.
                if ((r.step > 0) == (r.value >= r.target)) r = Ramp{r.target, r.target, 0};
            }
            continue;
        }
        if (!out) {
            // Frame by frame as below, so the gain lands on the same value.
            for (int i = 0; i < frames && r.step != 0; ++i) {
                r.value += r.step;
                if ((r.step > 0) == (r.value >= r.target)) r = Ramp{r.target, r.target, 0};
            }
            continue;
        }
        for (int i = 0; i < frames; ++i) {
            out[2 * i] += bus[2 * i] * r.value;
            out[2 * i + 1] += bus[2 * i + 1] * r.value;
            if (r.step != 0) {
                r.value += r.step;
                if ((r.step > 0) == (r.value >= r.target)) r = Ramp{r.target, r.target, 0};
            }
        }
    }
    // Without a fade the value is 1 by this point, since a finished pause has already returned
    // above.
    if (master_.step != 0)
        for (int i = 0; i < frames; ++i) {
            if (out) {
                out[2 * i] *= master_.value;
                out[2 * i + 1] *= master_.value;
            }
            master_.value += master_.step;
            if ((master_.step > 0) == (master_.value >= master_.target)) {
                master_ = Ramp{master_.target, master_.target, 0};
                // Past the end of a fade-out the rest of the block is silent.
                if (out && master_.value <= 0) std::fill(out + 2 * (i + 1), out + 2 * frames, 0.f);
                break;
            }
        }
    if (!out) return;
    // Peak limiter: instant attack, a tenth of a second to let go, so the sum of many voices
    // never passes the ceiling and is never clipped.
    for (int i = 0; i < frames; ++i) {
        // The louder side sets one gain for both, which keeps the stereo balance. A peak of 1.782
        // is halved at once; after a tenth of a second of quiet the envelope is near 0.656, under
        // the ceiling, and the gain is back to 1.
        float a = std::max(std::fabs(out[2 * i]), std::fabs(out[2 * i + 1]));
        peak_ = std::max(a, peak_ * release_);
        if (peak_ > kCeiling) {
            float g = kCeiling / peak_;
            out[2 * i] *= g;
            out[2 * i + 1] *= g;
        }
    }
}

}  // namespace platform
