/*
 * Turns a JSON description of sounds into checked recipes, then registers each as a set of
 * playable templates. Reading goes top down, from ReadSoundRecipes through ReadRecipe to either
 * effect variants (timed notes and noise) or a score, whose tracks, sections and forms are
 * flattened into timed notes. The readers share one AssetReader for reporting, carry on past many
 * faults so that one pass shows them together, and fill their output only on success.
 * RegisterSounds then stores the recipes in the engine's SoundBank with silent clips of the right
 * lengths, builds a template and an item entry per variant, and reports the played keys that have
 * no set.
 */
#include "content/Sounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

#include "audio/SoundController.h"
#include "audio/SoundItem.h"
#include "audio/SoundKeys.h"
#include "audio/SoundManager.h"
#include "content/AssetReader.h"
#include "content/DataHandlers.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Templates.h"

namespace content {

namespace {

using platform::Json;

// The part of a beat a score's note sounds unless its track says otherwise: a little air
// between notes keeps a line from smearing.
constexpr float kDefaultHold = 0.92f;
// A score's repeats nest this deep at most, and a string expands to this many notes at most:
// far beyond a piece of the game, small enough that a slip ("*1000" twice) is refused at once.
constexpr int kDeepestGroups = 8;
// Applies to one group. Nested groups multiply, so two levels of "*64" already make 4096 copies,
// and it is the note limit below that bounds the whole expansion.
constexpr int kMostRepeats = 64;
// Counts entries of a string, where a chord is one entry whatever its size.
constexpr std::size_t kMostScoreNotes = 20000;
// A chord of more notes than fingers on two hands and a bit, and a whole piece of more notes
// than four full lines, is a slip too.
constexpr std::size_t kLargestChord = 16;
// Checked twice with different units: ReadSections counts the written entries of all sections, a
// chord as one, while ReadScoreVariant counts the single pitches that a form plays, repeated
// sections included.
constexpr std::size_t kMostPieceNotes = 4 * kMostScoreNotes;
// The velocity a score's notes stray by, either way, so a repeated bar does not sound stamped.
constexpr int kVelocityJitter = 5;

// FNV-1a over the bytes, with the salt mixed into the starting value so that one key gives a
// different seed for each variant index. The result depends on the text and salt alone, so a sound
// gets the same seeds on every load. Unsigned arithmetic wraps by definition, and the cast keeps
// bytes above 127 equal on platforms with signed and unsigned char.
std::uint32_t Hash(std::string_view text, std::uint32_t salt) {
    std::uint32_t h = 2166136261u ^ salt;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

// --- Scores ----------------------------------------------------------------------------------------

struct ScoreNote {
    double beat = 0.0;   // start within the string
    double beats = 1.0;  // held
    std::vector<int> pitches;
    int velocity = 0;  // 0: the track's
};

// A line of a piece. Its index in Piece::tracks is also the index of its notes in each
// Section::parts, so the order must not change once sections have been read. For drums the program
// is left at its default, and the pitches select drums instead of tones.
struct Track {
    std::string name;
    bool drums = false;
    int program = 0;
    int velocity = 90;
    float hold = kDefaultHold;
};

// A note name ("C4", "F#3", "Bb-1") or a MIDI number ("36").
std::optional<int> ParsePitch(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        int value = 0;
        for (const char c : text) {
            // The range test comes before the next digit is added, so value stays below 1280 and a
            // long run of digits is refused without overflowing int.
            if (!std::isdigit(static_cast<unsigned char>(c)) || value > 127) return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value <= 127 ? std::optional<int>(value) : std::nullopt;
    }
    // Semitones above C, indexed from 'A' because the letters run A to G while an octave starts at
    // C.
    static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = text[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int pitch = kSteps[letter - 'A'];
    std::size_t at = 1;
    // Only a lowercase 'b' right after the letter is a flat; the note B itself is a capital, so
    // "Bb2" reads without ambiguity.
    if (at < text.size() && (text[at] == '#' || text[at] == 'b')) {
        pitch += text[at] == '#' ? 1 : -1;
        ++at;
    }
    bool negative = false;
    if (at < text.size() && text[at] == '-') {
        negative = true;
        ++at;
    }
    // Exactly one octave digit must remain and end the text, so "C", "C10" and "C4x" are all
    // refused. The size is compared first, which keeps text[at] in range.
    if (at + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
    const int octave = (text[at] - '0') * (negative ? -1 : 1);
    // MIDI numbering with C4 at 60: "C4" gives (4 + 1) * 12 + 0 = 60, "F#3" gives 48 + 6 = 54 and
    // "Bb-1" gives 0 + 10 = 10. An accidental may cross the octave, so "Cb4" is 59. The highest
    // name accepted is "G9", 127.
    const int note = (octave + 1) * 12 + pitch;
    if (note < 0 || note > 127) return std::nullopt;
    return note;
}

// "1", "0.5", "1/3": a positive length in beats.
std::optional<double> ParseBeats(std::string_view text) {
    // Parses plain digits with at most one point, without sign or exponent. Zero in scale means no
    // point has been seen; after the point it shrinks tenfold per digit, so "0.25" adds 2 * 0.1
    // and then 5 * 0.01. The 12-character limit keeps the value small.
    const auto number = [](std::string_view t) -> std::optional<double> {
        if (t.empty() || t.size() > 12) return std::nullopt;
        double value = 0.0;
        double scale = 0.0;
        for (const char c : t) {
            if (c == '.') {
                if (scale != 0.0) return std::nullopt;
                scale = 1.0;
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                if (scale != 0.0) {
                    scale /= 10.0;
                    value += (c - '0') * scale;
                } else {
                    value = value * 10.0 + (c - '0');
                }
            } else {
                return std::nullopt;
            }
        }
        return value;
    };
    const std::size_t slash = text.find('/');
    std::optional<double> value =
        slash == std::string_view::npos ? number(text) : number(text.substr(0, slash));
    if (value && slash != std::string_view::npos) {
        // The text after the first slash must be one number, so "1/2/3" fails on its second slash.
        // A zero divisor is refused before the division.
        const std::optional<double> divisor = number(text.substr(slash + 1));
        value = divisor && *divisor > 0.0 ? std::optional<double>(*value / *divisor) : std::nullopt;
    }
    // A lone "." reads as 0 and is refused here, as is a length of zero. Being positive matters
    // because the lengths move the score's time forward.
    if (!value || !(*value > 0.0) || *value > 1000.0) return std::nullopt;
    return value;
}

// Reads one track's string of a section: notes, chords ("C4+E4+G4"), rests ("r"), each with an
// optional length in beats (":2") and velocity ("@110"); a length holds for the notes after it.
// "( ... )*N" repeats what it holds N times.
class ScoreReader {
public:
    // The text is held as a view, so the string behind it must outlive the reader. A reader serves
    // one string: its position and its current length are not reset.
    ScoreReader(std::string_view text, AssetReader& read, std::string field)
        : text_(text), read_(read), field_(std::move(field)) {}

    // Hands over the notes and the total length in beats only when the whole string has been read.
    // An empty string succeeds with no notes and 0 beats, which the caller then compares with the
    // section's bars.
    bool Read(std::vector<ScoreNote>& out, double& beats) {
        std::vector<ScoreNote> notes;
        double at = 0.0;
        if (!Sequence(notes, at, 0)) return false;
        // Sequence returns at a ")" as well as at the end of the text. At the outermost level no
        // group is open, so text left over means a stray ")".
        if (pos_ < text_.size()) return Fail("a \")\" closes no \"(\"");
        out = std::move(notes);
        beats = at;
        return true;
    }

private:
    // Reports the current position counted from 1, so pos_ must stand at the faulty spot when this
    // is called; Token moves it back for that reason.
    bool Fail(const std::string& reason) {
        return read_.Fail(field_, reason + " (at character " + std::to_string(pos_ + 1) + ")");
    }

    void SkipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }

    // Reads entries until the end of the text or a ")", which it leaves for the caller to consume.
    // New notes are appended to the shared list and the time in at moves on, so a group can tell
    // its own notes by the list size before and after the recursive call.
    bool Sequence(std::vector<ScoreNote>& notes, double& at, int depth) {
        for (;;) {
            SkipSpace();
            if (pos_ >= text_.size() || text_[pos_] == ')') return true;
            if (text_[pos_] == '(') {
                // Checked before recursing, so the depth of the call stack is bounded by the limit
                // and not by the text.
                if (depth + 1 > kDeepestGroups)
                    return Fail("repeats nest deeper than " + std::to_string(kDeepestGroups));
                ++pos_;
                const std::size_t first = notes.size();
                const double from = at;
                if (!Sequence(notes, at, depth + 1)) return false;
                if (pos_ >= text_.size()) return Fail("a \"(\" is never closed");
                ++pos_;  // ')'
                int times = 1;
                // Without a "*" the group plays once. The star must follow the ")" directly, since
                // no space is skipped in between.
                if (pos_ < text_.size() && text_[pos_] == '*') {
                    ++pos_;
                    const std::size_t begin = pos_;
                    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])) &&
                           pos_ - begin < 3)
                        ++pos_;
                    // At most three digits were taken, so stoi cannot overflow: "*1000" is read as
                    // 100 and refused. A "*" without digits becomes 0 and falls to the same range
                    // check.
                    times = begin == pos_ ? 0 : std::stoi(std::string(text_.substr(begin, pos_ - begin)));
                    if (times < 1 || times > kMostRepeats)
                        return Fail("a repeat must be \"*1\" to \"*" + std::to_string(kMostRepeats) + "\"");
                }
                const double span = at - from;
                const std::size_t last = notes.size();
                // Tested before any copying, so an oversized repeat costs no memory. With 2 notes
                // before the group, 3 inside it and "*4", the list would grow to 3 * 4 + 2 = 14.
                if ((last - first) * static_cast<std::size_t>(times) + first > kMostScoreNotes)
                    return Fail("expands to more than " + std::to_string(kMostScoreNotes) + " notes");
                for (int t = 1; t < times; ++t) {
                    // Runs over the first pass only, by index, because push_back grows the list
                    // and may move it; for the same reason the note is copied out before it is
                    // appended. Repeats are copies and are not read again, so each keeps the
                    // lengths of the first pass: in "C4 (D4 E4:2)*2" both D4 last 1 beat, though
                    // written out the second would inherit 2.
                    for (std::size_t i = first; i < last; ++i) {
                        ScoreNote copy = notes[i];
                        copy.beat += span * t;
                        notes.push_back(std::move(copy));
                    }
                }
                // Covers rests as well as notes: "(C4 r)*3" at one beat each spans 2, its copies
                // start at beats 2 and 4, and the time ends at 6.
                at = from + span * times;
                continue;
            }
            // A token is never empty here, since spaces, parentheses and the end of the text were
            // ruled out above; each turn therefore moves forward. A stray "*" becomes a token too
            // and is refused as a note.
            const std::size_t begin = pos_;
            while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
                   text_[pos_] != '(' && text_[pos_] != ')')
                ++pos_;
            if (!Token(text_.substr(begin, pos_ - begin), begin, notes, at)) return false;
        }
    }

    // Takes a token apart from its end: velocity first, then length, then pitches. This fixes the
    // order of the suffixes: "C4:2@110" is read, while "C4@110:2" fails because "110:2" is no
    // velocity.
    bool Token(std::string_view token, std::size_t begin, std::vector<ScoreNote>& notes, double& at) {
        const auto fail = [&](const std::string& reason) {
            // Goes back to the start of the token so that the message points at it and not at the
            // character after it.
            pos_ = begin;
            return Fail("\"" + std::string(token.substr(0, 24)) + "\" " + reason);
        };
        std::string_view body = token;
        int velocity = 0;
        if (const std::size_t v = body.find('@'); v != std::string_view::npos) {
            const std::string_view digits = body.substr(v + 1);
            int value = 0;
            if (digits.empty() || digits.size() > 3) return fail("has no velocity from 1 to 127 after \"@\"");
            for (const char c : digits) {
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    return fail("has no velocity from 1 to 127 after \"@\"");
                value = value * 10 + (c - '0');
            }
            if (value < 1 || value > 127) return fail("has no velocity from 1 to 127 after \"@\"");
            velocity = value;
            body = body.substr(0, v);
        }
        if (const std::size_t c = body.find(':'); c != std::string_view::npos) {
            const std::optional<double> beats = ParseBeats(body.substr(c + 1));
            if (!beats) return fail("has no length in beats after \":\" (such as 1, 0.5 or 1/3)");
            // Kept in the reader, so the length carries on to later tokens, out of groups and
            // through rests: in "r:2 C4" the C4 lasts 2 beats as well.
            beats_ = *beats;
            body = body.substr(0, c);
        }
        if (body == "r") {
            // A velocity of 0 stands for none written, which works because 0 itself is refused
            // after "@".
            if (velocity != 0) return fail("is a rest with a velocity");
            at += beats_;
            return true;
        }
        ScoreNote note;
        note.beat = at;
        note.beats = beats_;
        note.velocity = velocity;
        std::size_t from = 0;
        // The comparison includes the end so that an empty part is still parsed and refused: "C4+"
        // leaves an empty name after the plus, and a token such as ":2" has no body at all.
        while (from <= body.size()) {
            const std::size_t plus = body.find('+', from);
            const std::string_view part =
                body.substr(from, plus == std::string_view::npos ? std::string_view::npos : plus - from);
            const std::optional<int> pitch = ParsePitch(part);
            if (!pitch) return fail("is no note (C4, F#3, Bb2, a MIDI number 0-127), chord or rest \"r\"");
            note.pitches.push_back(*pitch);
            if (note.pitches.size() > kLargestChord)
                return fail("holds more than " + std::to_string(kLargestChord) + " notes at once");
            if (plus == std::string_view::npos) break;
            from = plus + 1;
        }
        // The group check covers copies; this one covers entries written out one by one.
        if (notes.size() >= kMostScoreNotes)
            return fail("makes more than " + std::to_string(kMostScoreNotes) + " notes");
        notes.push_back(std::move(note));
        at += beats_;
        return true;
    }

    std::string_view text_;
    AssetReader& read_;
    std::string field_;
    std::size_t pos_ = 0;
    double beats_ = 1.0;
};

// A named stretch of a piece. The parts have one entry per track of the piece, in the same order,
// and an empty entry means that the track rests for the section's bars.
struct Section {
    int bars = 0;
    // Per track (by index into the tracks), the notes of the section.
    std::vector<std::vector<ScoreNote>> parts;
};

// --- Effects ---------------------------------------------------------------------------------------

bool ReadSeconds(AssetReader& read, const Json& object, const std::string& field, std::string_view name,
                 double limit, bool above, double& out) {
    // Reads zero to limit inclusive; above additionally rules out zero, for lengths that would
    // otherwise make nothing to hear. The output is left alone on failure.
    float value = 0.0f;
    if (!read.Between(object, field, name, 0.0f, static_cast<float>(limit), value)) return false;
    if (above && value <= 0.0f) return read.Fail(AssetReader::Join(field, name), "must be above 0");
    out = value;
    return true;
}

bool ReadNote(AssetReader& read, const Json& json, const std::string& field, double length, SoundNote& out) {
    SoundNote note;
    if (!read.Object(json, field)) return false;
    // The presence of "drum" decides the kind of note and so which other members are allowed. A
    // drum's number lands in the same field as an instrument's pitch, and a drum takes no program
    // or bend.
    const bool drum = json.contains("drum");
    if (drum) {
        if (!read.Exactly(json, field, {"drum", "velocity", "start", "length"})) return false;
    } else if (!read.OnlyMembers(json, field, {"program", "note", "velocity", "start", "length", "bend"},
                                 "unknown field")) {
        // The reads below report each missing member.
        return false;
    }
    note.drum = drum;
    // The calls in a braced list all run, in order, before All sees the results, so every bad
    // member is reported in one pass; a chain of && would stop at the first. The optional bend
    // passes when it is absent.
    const bool ok = AssetReader::All(
        {drum ? read.Integer(json, field, "drum", 0, 127, note.note)
              : AssetReader::All({read.Integer(json, field, "program", 0, 127, note.program),
                                  read.Integer(json, field, "note", 0, 127, note.note)}),
         read.Integer(json, field, "velocity", 1, 127, note.velocity),
         ReadSeconds(read, json, field, "start", kLongestEffect, false, note.start),
         ReadSeconds(read, json, field, "length", kLongestEffect, true, note.length),
         !json.contains("bend") || read.Between(json, field, "bend", -kWidestBend, kWidestBend, note.bend)});
    if (!ok) return false;
    // A note may end exactly with the variant: start 0.5 and length 0.5 fit a length of 1.
    if (note.start + note.length > length + 1e-9)
        return read.Fail(field, "ends after the variant's length of " +
                                    AssetReader::Format(static_cast<float>(length)) + " s");
    out = note;
    return true;
}

bool ReadNoise(AssetReader& read, const Json& json, const std::string& field, double length,
               SoundNoise& out) {
    if (!read.Exactly(json, field, {"start", "attack", "decay", "filter", "from", "to", "q", "gain"}))
        return false;
    SoundNoise noise;
    std::string filter;
    bool ok = AssetReader::All({ReadSeconds(read, json, field, "start", kLongestEffect, false, noise.start),
                                ReadSeconds(read, json, field, "attack", kLongestEffect, false, noise.attack),
                                ReadSeconds(read, json, field, "decay", kLongestEffect, true, noise.decay),
                                read.Text(json, field, "filter", filter),
                                read.Between(json, field, "from", 20.0f, 20000.0f, noise.from),
                                read.Between(json, field, "to", 20.0f, 20000.0f, noise.to),
                                read.Between(json, field, "q", 0.3f, 20.0f, noise.q),
                                read.Between(json, field, "gain", 0.0f, 4.0f, noise.gain)});
    // Skipped when reading the text has already reported this field, so that one mistake does not
    // bring a second message about an unknown filter.
    if (!read.Reported(AssetReader::Join(field, "filter"))) {
        if (filter == "lowpass") {
            noise.filter = SoundNoise::Filter::Lowpass;
        } else if (filter == "bandpass") {
            noise.filter = SoundNoise::Filter::Bandpass;
        } else if (filter == "highpass") {
            noise.filter = SoundNoise::Filter::Highpass;
        } else {
            ok = read.Fail(AssetReader::Join(field, "filter"), "must be lowpass, bandpass or highpass");
        }
    }
    if (!ok) return false;
    // Attack and decay follow one another, so the noise ends at the sum of all three times: 0.1 +
    // 0.05 + 0.3 needs a variant of at least 0.45 s.
    if (noise.start + noise.attack + noise.decay > length + 1e-9)
        return read.Fail(field, "ends after the variant's length of " +
                                    AssetReader::Format(static_cast<float>(length)) + " s");
    out = noise;
    return true;
}

// Counts distinct programs: ten notes of two programs need two channels, and drums take none of
// them. A score is counted differently, by its instrument tracks, in ReadTracks.
bool CountInstruments(AssetReader& read, const std::string& field, const std::vector<SoundNote>& notes) {
    std::set<int> programs;
    for (const SoundNote& note : notes) {
        if (!note.drum) programs.insert(note.program);
    }
    if (static_cast<int>(programs.size()) <= kMostInstruments) return true;
    return read.Fail(field, "plays " + std::to_string(programs.size()) + " instruments; a sound has " +
                                std::to_string(kMostInstruments) + " channels for them");
}

bool ReadEffectVariant(AssetReader& read, const Json& json, const std::string& field, SoundVariant& out) {
    if (!read.OnlyMembers(json, field, {"length", "notes", "noise"}, "unknown field")) return false;
    SoundVariant variant;
    // Read first, with an early return, because every note and noise below is checked against it.
    if (!ReadSeconds(read, json, field, "length", kLongestEffect, true, variant.length)) return false;
    bool ok = true;
    for (const char* list : {"notes", "noise"}) {
        // Either list may be left out; the check after the loop asks for at least one entry
        // between them.
        if (!json.contains(list)) continue;
        const Json* items = read.Array(json, field, list);
        if (items == nullptr) {
            ok = false;
            continue;
        }
        for (std::size_t i = 0; i < items->size(); ++i) {
            const std::string at = AssetReader::Index(AssetReader::Join(field, list), i);
            if (std::string_view(list) == "notes") {
                SoundNote note;
                if (ReadNote(read, (*items)[i], at, variant.length, note))
                    variant.notes.push_back(note);
                else
                    ok = false;
            } else {
                SoundNoise noise;
                if (ReadNoise(read, (*items)[i], at, variant.length, noise))
                    variant.noise.push_back(noise);
                else
                    ok = false;
            }
        }
    }
    // Comes before the check for silence, since entries that failed to read are not in the lists
    // and a variant of only bad notes would be reported as empty too.
    if (!ok) return false;
    if (variant.notes.empty() && variant.noise.empty())
        return read.Fail(field, "has neither notes nor noise: it would be silent");
    if (!CountInstruments(read, AssetReader::Join(field, "notes"), variant.notes)) return false;
    out = std::move(variant);
    return true;
}

// --- Pieces ----------------------------------------------------------------------------------------

struct Piece {
    float tempo = 120.0f;
    int beatsPerBar = 4;
    std::vector<Track> tracks;
    std::vector<std::pair<std::string, Section>> sections;

    // The pointer leads into the sections vector, so it holds only while no section is added.
    // ReadRecipe reads all sections before the first variant looks one up.
    const Section* Find(std::string_view name) const {
        for (const auto& [n, s] : sections)
            if (n == name) return &s;
        return nullptr;
    }
};

bool ReadTracks(AssetReader& read, const Json& json, const std::string& owner, Piece& piece) {
    const std::string list = AssetReader::Join(owner, "tracks");
    if (!read.Object(json, list)) return false;
    if (json.empty()) return read.Fail(list, "must name at least one track");
    bool ok = true;
    // A faulty track is reported and skipped, and the rest are still read. The list in piece may
    // then be incomplete, which is why ReadRecipe does not go on to the sections after a failure
    // here.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string field = AssetReader::Join(list, it.key());
        const Json& t = it.value();
        Track track;
        track.name = it.key();
        if (track.name == "bars") {
            ok = read.Fail(field, "a track cannot be named bars: the sections give their length by it");
            continue;
        }
        if (!read.Object(t, field)) {
            ok = false;
            continue;
        }
        // Decided by the member's presence, not its value, so that "drums": false is read as a
        // drum track first and then refused below with its own message.
        track.drums = t.contains("drums");
        const bool fits = track.drums
                              ? read.OnlyMembers(t, field, {"drums", "velocity", "hold"}, "unknown field")
                              : read.OnlyMembers(t, field, {"program", "velocity", "hold"}, "unknown field");
        if (!fits) {
            ok = false;
            continue;
        }
        bool drums = false;
        const bool read_ok = AssetReader::All(
            {track.drums ? read.Bool(t, field, "drums", drums)
                         : read.Integer(t, field, "program", 0, 127, track.program),
             read.Integer(t, field, "velocity", 1, 127, track.velocity),
             !t.contains("hold") || read.Between(t, field, "hold", 0.05f, 1.0f, track.hold)});
        if (!read_ok) {
            ok = false;
            continue;
        }
        if (track.drums && !drums) {
            ok = read.Fail(AssetReader::Join(field, "drums"),
                           "must be true, or be left out for an instrument");
            continue;
        }
        piece.tracks.push_back(std::move(track));
    }
    if (!ok) return false;
    // Each instrument track counts, even when two share a program, since every track is a line of
    // its own.
    int instruments = 0;
    for (const Track& track : piece.tracks)
        instruments += track.drums ? 0 : 1;
    if (instruments > kMostInstruments)
        return read.Fail(list, "names " + std::to_string(instruments) + " instruments; a sound has " +
                                   std::to_string(kMostInstruments) + " channels for them");
    return true;
}

bool ReadSections(AssetReader& read, const Json& json, const std::string& owner, Piece& piece) {
    const std::string field = AssetReader::Join(owner, "sections");
    if (!read.Object(json, field)) return false;
    if (json.empty()) return read.Fail(field, "must name at least one section");
    bool ok = true;
    // The beats in the longest piece at the fastest tempo. It caps the bars as if each had a
    // single beat, a loose bound that keeps the number sensible; the real duration is checked when
    // a form is played through.
    const double beatsLimit = kLongestPiece * kFastestTempo / 60.0;
    std::size_t notes = 0;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string at = AssetReader::Join(field, it.key());
        const Json& s = it.value();
        if (!read.Object(s, at)) {
            ok = false;
            continue;
        }
        Section section;
        section.parts.resize(piece.tracks.size());
        bool fine = true;
        for (auto member = s.begin(); member != s.end(); ++member) {
            if (member.key() == "bars") continue;
            const auto track = std::find_if(piece.tracks.begin(), piece.tracks.end(),
                                            [&](const Track& t) { return t.name == member.key(); });
            // Catches a misspelt track name, which would otherwise leave the intended track silent
            // without a word.
            if (track == piece.tracks.end())
                fine = read.Fail(AssetReader::Join(at, member.key()), "names no track of \"tracks\"");
        }
        if (!read.Integer(s, at, "bars", 1, static_cast<int>(beatsLimit), section.bars)) fine = false;
        if (!fine) {
            ok = false;
            continue;
        }
        const double beats = static_cast<double>(section.bars) * piece.beatsPerBar;
        for (std::size_t t = 0; t < piece.tracks.size(); ++t) {
            const std::string& name = piece.tracks[t].name;
            if (!s.contains(name)) continue;  // the track rests
            const std::string part = AssetReader::Join(at, name);
            std::string text;
            if (!read.Text(s, at, name, text)) {
                fine = false;
                continue;
            }
            double length = 0.0;
            ScoreReader score(text, read, part);
            // The notes go straight into the track's slot. The reader views the local text, which
            // lives until the end of this turn.
            if (!score.Read(section.parts[t], length)) {
                fine = false;
                continue;
            }
            // Each string must fill its section exactly, trailing rests included: 2 bars of 4
            // beats need 8, and 7.5 is refused. The tolerance is for lengths such as 1/3, whose
            // sums are not exact in binary.
            if (std::abs(length - beats) > 1e-6) {
                char reason[160];
                std::snprintf(reason, sizeof reason, "lasts %g beats; %d bars of %d beats last %g", length,
                              section.bars, piece.beatsPerBar, beats);
                fine = read.Fail(part, reason);
            }
        }
        if (!fine) {
            ok = false;
            continue;
        }
        for (const auto& part : section.parts)
            notes += part.size();
        // A running total over the sections accepted so far. It returns at once, since further
        // sections could only add to it.
        if (notes > kMostPieceNotes)
            return read.Fail(at,
                             "brings the piece to more than " + std::to_string(kMostPieceNotes) + " notes");
        piece.sections.emplace_back(it.key(), std::move(section));
    }
    return ok;
}

// Plays the sections named by the form one after another and turns beats into seconds. The same
// section may appear several times, as in ["a", "b", "a"], and its notes are laid out anew each
// time.
bool ReadScoreVariant(AssetReader& read, const Json& json, const std::string& field, const Piece& piece,
                      std::uint32_t seed, SoundVariant& out) {
    if (!read.OnlyMembers(json, field, {"form", "transpose"}, "unknown field")) return false;
    int transpose = 0;
    if (json.contains("transpose") && !read.Integer(json, field, "transpose", -12, 12, transpose))
        return false;
    const Json* form = read.Array(json, field, "form");
    if (form == nullptr) return false;
    if (form->empty()) return read.Fail(AssetReader::Join(field, "form"), "must name at least one section");
    std::vector<const Section*> order;
    bool ok = true;
    for (std::size_t i = 0; i < form->size(); ++i) {
        const std::string at = AssetReader::Index(AssetReader::Join(field, "form"), i);
        const Json& name = (*form)[i];
        // The type is tested before the value is taken as a string, so an entry of another type
        // leads to a report. The pointers kept in order refer to the caller's piece.
        const Section* section = name.is_string() ? piece.Find(name.get<std::string>()) : nullptr;
        if (!name.is_string())
            ok = read.Fail(at, "must be the name of a section");
        else if (section == nullptr)
            ok = read.Fail(at, "names no section of \"sections\"");
        else
            order.push_back(section);
    }
    if (!ok) return false;

    SoundVariant variant;
    variant.seed = seed;
    // Seeded per variant, so a variant sounds the same on every load while two with the same form
    // can still differ. Values are drawn by section, track and note in turn, so adding or removing
    // a note without a velocity changes the draws of those after it.
    platform::Random jitter(seed);
    const double secondsPerBeat = 60.0 / piece.tempo;
    double beat = 0.0;
    for (const Section* section : order) {
        for (std::size_t t = 0; t < piece.tracks.size(); ++t) {
            const Track& track = piece.tracks[t];
            for (const ScoreNote& n : section->parts[t]) {
                // An accent keeps the velocity it was written with.
                const int velocity =
                    n.velocity != 0
                        ? n.velocity
                        : std::clamp(track.velocity + jitter.Range(-kVelocityJitter, kVelocityJitter + 1), 1,
                                     127);
                // Counted per pitch, before the chord is added. The velocity was drawn once above,
                // so all the pitches of a chord share it.
                if (variant.notes.size() + n.pitches.size() > kMostPieceNotes)
                    return read.Fail(AssetReader::Join(field, "form"),
                                     "plays more than " + std::to_string(kMostPieceNotes) + " notes");
                for (const int pitch : n.pitches) {
                    SoundNote note;
                    note.drum = track.drums;
                    note.program = track.program;
                    // Transposing a drum would pick another drum, so only instruments move.
                    // Pitches that leave the MIDI range are held at its edge: 120 moved up by 12
                    // becomes 127.
                    note.note = track.drums ? pitch : std::clamp(pitch + transpose, 0, 127);
                    note.velocity = velocity;
                    // At tempo 120 a beat is 0.5 s, so a note at beat 1.5 of a section that begins
                    // at beat 4 starts at 2.75 s. Held for one beat with the default hold, it
                    // sounds for 0.46 s.
                    note.start = (beat + n.beat) * secondsPerBeat;
                    note.length = n.beats * secondsPerBeat * track.hold;
                    variant.notes.push_back(note);
                }
            }
        }
        // Moves on by the section's bars and not by its last note, so tracks that rest or end
        // early stay in step with the others.
        beat += static_cast<double>(section->bars) * piece.beatsPerBar;
        if (beat * secondsPerBeat > kLongestPiece)
            return read.Fail(
                AssetReader::Join(field, "form"),
                "lasts longer than " + AssetReader::Format(static_cast<float>(kLongestPiece)) + " s");
    }
    variant.length = beat * secondsPerBeat;
    if (variant.length > kLongestPiece)
        return read.Fail(
            AssetReader::Join(field, "form"),
            "lasts longer than " + AssetReader::Format(static_cast<float>(kLongestPiece)) + " s");
    // The notes were added track by track within each section, so their starts jump back and
    // forth. A stable sort puts them in time order and keeps notes that start together in track
    // order.
    std::stable_sort(variant.notes.begin(), variant.notes.end(),
                     [](const SoundNote& a, const SoundNote& b) { return a.start < b.start; });
    out = std::move(variant);
    return true;
}

bool ReadRecipe(AssetReader& read, const Json& json, const std::string& field, const std::string& key,
                SoundRecipe& out) {
    // Any one of the score members makes this a score, so a piece that lacks some of them is told
    // what is missing instead of having its other members called unknown.
    const bool score = json.is_object() && (json.contains("sections") || json.contains("tracks") ||
                                            json.contains("tempo") || json.contains("beatsPerBar"));
    const bool fits =
        score ? read.Exactly(json, field,
                             {"bus", "loop", "volume", "pitch", "pitchRange", "tempo", "beatsPerBar",
                              "tracks", "sections", "variants"})
              : read.Exactly(json, field, {"bus", "loop", "volume", "pitch", "pitchRange", "variants"});
    if (!fits) return false;
    SoundRecipe recipe;
    recipe.key = key;
    std::string bus;
    bool ok =
        AssetReader::All({read.Text(json, field, "bus", bus), read.Bool(json, field, "loop", recipe.loop),
                          read.Between(json, field, "volume", 0.0f, 1.0f, recipe.volume),
                          read.Between(json, field, "pitch", 0.25f, 4.0f, recipe.pitch),
                          read.Between(json, field, "pitchRange", 0.0f, 0.5f, recipe.pitchRange)});
    if (!read.Reported(AssetReader::Join(field, "bus"))) {
        if (bus == "effects")
            recipe.bus = platform::AudioBus::Effects;
        else if (bus == "music")
            recipe.bus = platform::AudioBus::Music;
        else
            ok = read.Fail(AssetReader::Join(field, "bus"), "must be effects or music");
    }
    // VariantPitch goes as low as pitch - pitchRange, which must stay above zero: 0.4 with a range
    // of 0.5 would reach -0.1. It is compared only when the members above were read properly.
    if (ok && recipe.pitchRange >= recipe.pitch)
        ok = read.Fail(AssetReader::Join(field, "pitchRange"), "must stay below pitch");

    Piece piece;
    bool pieceOk = true;
    if (score) {
        const bool head =
            AssetReader::All({read.Between(json, field, "tempo", kSlowestTempo, kFastestTempo, piece.tempo),
                              read.Integer(json, field, "beatsPerBar", 1, 16, piece.beatsPerBar)});
        const Json* tracks = read.Member(json, field, "tracks");
        // The sections are read against the tracks, so they wait for them.
        const Json* sections = nullptr;
        // Each step needs the one before it, so the chain stops at the first failure. The result
        // is kept apart from ok: a bad volume still lets the variants be read against a sound
        // piece, while a bad piece does not.
        pieceOk = head && tracks != nullptr && ReadTracks(read, *tracks, field, piece) &&
                  (sections = read.Member(json, field, "sections")) != nullptr &&
                  ReadSections(read, *sections, field, piece);
        ok = pieceOk && ok;
    }

    // Read even after earlier failures, so that faults in the variants are reported in the same
    // pass.
    const Json* variants = read.Array(json, field, "variants");
    if (variants == nullptr) return false;
    const std::string list = AssetReader::Join(field, "variants");
    if (variants->size() < 2)
        return read.Fail(list, "must hold 2 variants or more: the same sound every time tires the ear");
    for (std::size_t i = 0; i < variants->size(); ++i) {
        const std::string at = AssetReader::Index(list, i);
        const std::uint32_t seed = Hash(key, static_cast<std::uint32_t>(i));
        SoundVariant variant;
        if (!read.Object((*variants)[i], at)) {
            ok = false;
        } else if (score) {
            // A piece that failed to read cannot be played through.
            if (pieceOk && ReadScoreVariant(read, (*variants)[i], at, piece, seed, variant))
                recipe.variants.push_back(std::move(variant));
            else
                ok = false;
        } else if (ReadEffectVariant(read, (*variants)[i], at, variant)) {
            // Set after the read, because ReadEffectVariant replaces the whole variant.
            variant.seed = seed;
            recipe.variants.push_back(std::move(variant));
        } else {
            ok = false;
        }
    }
    if (!ok) return false;
    out = std::move(recipe);
    return true;
}

}  // namespace

// Spreads the variants evenly from pitch - pitchRange to pitch + pitchRange: three variants at
// pitch 1 with a range of 0.1 get 0.9, 1.0 and 1.1. With fewer than two there is no spread, and
// the early return also avoids dividing by zero. The index must be below the number of variants.
float SoundRecipe::VariantPitch(std::size_t index) const {
    if (variants.size() < 2 || pitchRange == 0.0f) return pitch;
    const float t = static_cast<float>(index) / static_cast<float>(variants.size() - 1);
    return pitch - pitchRange + 2.0f * pitchRange * t;
}

// Compares the keys one by one and returns null when none matches. The pointer stays good as long
// as the sounds vector is not changed.
const SoundRecipe* SoundRecipes::Find(std::string_view key) const {
    for (const SoundRecipe& recipe : sounds)
        if (recipe.key == key) return &recipe;
    return nullptr;
}

// Counts from 1 in the name, so index 0 of "hit" is "hit.1". The template paths built in
// RegisterSounds count from 0, as "hit/0".
std::string VariantName(std::string_view key, std::size_t index) {
    return std::string(key) + "." + std::to_string(index + 1);
}

// Reads every sound even after one has failed, and replaces recipes only when nothing was
// reported. On failure the caller's recipes stay as they were.
bool ReadSoundRecipes(const Json& json, std::string_view file, SoundRecipes& recipes, ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    if (!read.Exactly(json, "", {"sounds"})) return false;
    const Json& sounds = json["sounds"];
    if (!read.Object(sounds, "sounds")) return false;
    SoundRecipes result;
    for (auto it = sounds.begin(); it != sounds.end(); ++it) {
        const std::string field = AssetReader::Join("sounds", it.key());
        // Keys become parts of clip names and template paths, which put "." and "/" after them;
        // neither character is allowed in a key, so the pieces stay distinct.
        if (it.key().empty() || it.key().size() > 64 ||
            !std::all_of(it.key().begin(), it.key().end(), [](char c) {
                return std::islower(static_cast<unsigned char>(c)) ||
                       std::isdigit(static_cast<unsigned char>(c)) || c == '_';
            })) {
            read.Fail(field, "a key is 1 to 64 of a-z, 0-9 and _");
            continue;
        }
        SoundRecipe recipe;
        if (ReadRecipe(read, it.value(), field, it.key(), recipe)) result.sounds.push_back(std::move(recipe));
    }
    // The loop does not track failures itself: each one has been reported through read, and this
    // is where they count.
    if (!read.Ok()) return false;
    recipes = std::move(result);
    return true;
}

bool RegisterSounds(platform::Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kSoundsFile, error);
    if (!json) return false;
    return RegisterSounds(engine, *json, kSoundsFile, error);
}

// The recipes are read before the engine is looked at, so a faulty document fails even when sounds
// are already registered. A valid second document is accepted but changes nothing: the first bank
// stays.
bool RegisterSounds(platform::Engine& engine, const Json& json, std::string_view file, ContentError& error) {
    SoundRecipes recipes;
    if (!ReadSoundRecipes(json, file, recipes, error)) return false;
    platform::Assets& assets = engine.assets();
    if (assets.Find<SoundBank>(kSoundBankAsset) != nullptr) return true;  // registered once per engine
    SoundBank& bank = assets.Object<SoundBank>(kSoundBankAsset);
    bank.recipes = std::move(recipes);
    for (const SoundRecipe& recipe : bank.recipes.sounds) {
        // One set of clips is shared by the bank, the templates and the item's ready check, so a
        // change made to it through the bank is seen by all of them.
        auto clips = std::make_shared<SoundClips>();
        auto item = std::make_unique<SoundItem>();
        for (std::size_t i = 0; i < recipe.variants.size(); ++i) {
            const std::string name = VariantName(recipe.key, i);
            // Silence of the variant's full length, so the clip already has its name and duration
            // before any sound is in it.
            clips->clips.push_back(std::make_shared<const platform::AudioClip>(
                platform::AudioClip::Silent(name, recipe.variants[i].length)));
            const std::string path =
                std::string(kSoundControllersPath) + recipe.key + "/" + std::to_string(i);
            const float volume = recipe.volume;
            const float pitch = recipe.VariantPitch(i);
            const bool loop = recipe.loop;
            const platform::AudioBus bus = recipe.bus;
            // The template holds the shared set and an index, not a clip, so it takes whichever
            // clip stands there when an object is built. The other settings are captured as copies
            // and do not depend on the recipe afterwards.
            std::shared_ptr<const SoundClips> source = clips;
            engine.templates().Register(path,
                                        [source, i, volume, pitch, loop, bus](platform::GameObject& root) {
                                            auto& audio = root.AddComponent<platform::AudioSource>();
                                            audio.SetClip(source->clips[i]);
                                            audio.SetVolume(volume);
                                            audio.SetPitch(pitch);
                                            audio.loop = loop;
                                            audio.bus = bus;
                                            root.AddComponent<SoundController>().source = &audio;
                                        });
            // Must follow the registration of the same path. Items are added in variant order, so
            // their indices match the recipe's variants and the clips.
            item->items.push_back(engine.templates().Load(path));
        }
        // A weak reference, so the ready check does not keep the clips alive by itself. If they
        // are gone it answers true, and nobody is left waiting for them.
        std::weak_ptr<const SoundClips> watched = clips;
        item->ready = [watched] {
            const auto held = watched.lock();
            return held == nullptr || held->ready;
        };
        // Stored under the path and key that ReportMissingSoundSets looks up, so the two must
        // build the name in the same way.
        assets.Add<SoundItem>(std::string(kSoundControllersPath) + recipe.key, std::move(item));
        bank.clips.emplace(recipe.key, std::move(clips));
    }
    // Runs after the loop, since a set that is not yet added would be reported as missing.
    ReportMissingSoundSets(engine);
    return true;
}

// Checks the keys the game plays against the registered sets and returns those without one, in the
// order of the key list. It can run without RegisterSounds, in which case the sets it finds are
// whatever the engine already holds.
std::vector<std::string> ReportMissingSoundSets(platform::Engine& engine) {
    std::vector<std::string> missing;
    platform::Assets& assets = engine.assets();
    // The game's sound reports go to the debug console as well (Register says so first; a run
    // of the sounds alone gets it here).
    SoundManager::ReportTo(engine, &assets.Object<std::vector<std::string>>(kDebugConsoleAsset));
    for (const std::string_view key : kPlayedSoundKeys) {
        if (assets.Find<SoundItem>(std::string(kSoundControllersPath) + std::string(key)) != nullptr)
            continue;
        missing.emplace_back(key);
        // The same line its first play would give, and never a second time.
        SoundManager::ReportMissingSet(engine, key);
    }
    return missing;
}

// Gives null until RegisterSounds has succeeded on this engine, so callers must check the result.
SoundBank* FindSoundBank(platform::Engine& engine) {
    return engine.assets().Find<SoundBank>(kSoundBankAsset);
}

}  // namespace content
