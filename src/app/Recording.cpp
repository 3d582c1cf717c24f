/*
 * Writes a run's input to a compact binary recording and reads it back frame by frame. Writer
 * gathers records in a buffer, storing in a frame just what differs from the previous one, folding
 * frames without change into idle runs, and adding checkpoints of hashes for the parts of the
 * state that changed. Reader decodes the records in file order. Both sides keep the same running
 * state (last frame, pointer units, table of names), so each Put function and its reading
 * counterpart must change together. FieldsOf, Hash and FingerprintOf supply the hashes, and Check
 * reads a whole file to validate it.
 */
#include "app/Recording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace app::recording {

namespace {

// Bits of the byte that opens a frame record. kHeld and kDown carry their value themselves; the
// others say that a field follows, in the order step, centre, pointer, keys, actions. The numbers
// are part of the file format.
enum FrameFlag : std::uint8_t {
    kStep = 1,
    kHeld = 2,
    kDown = 4,
    kCentre = 8,
    kPointer = 16,
    kKeys = 32,
    kActions = 64,
};
// The sum of all seven flags (1 + 2 + 4 + 8 + 16 + 32 + 64). ReadFrame refuses a byte with other
// bits, as it could not tell how many bytes they announce, so a new flag has to be added here too.
constexpr std::uint8_t kKnownFlags = 127;
// The grid of a window's steps, in microseconds.
constexpr std::int64_t kStepUnitMicros = 100;

// The stick's pointer is written in 1/64 px from the stick's centre: a mouse moves it by whole
// pixels and the automatic player by a grid of its own, so a frame's change is a small number.
constexpr double kPointerUnitsPerPixel = 64.0;
// Fields deeper than this many steps of the path are hashed with their parent.
constexpr int kFieldDepth = 4;

// Rounds the offset from the centre to whole units: pointer 10.5 with centre 10 gives 32. An
// offset that is not finite or is beyond 1e15 gives 0, which keeps llround within range; PutAxis
// then finds that the units do not restore the pointer and writes its raw bytes.
std::int64_t PointerUnits(float pointer, float centre) {
    const double units = (static_cast<double>(pointer) - static_cast<double>(centre)) * kPointerUnitsPerPixel;
    if (!std::isfinite(units) || std::abs(units) > 1e15) return 0;
    return std::llround(units);
}

// The inverse of PointerUnits. Writer and Reader both go through this one function, so the bits
// PutAxis compared are the bits the replay gets.
float FromUnits(float centre, std::int64_t units) {
    return static_cast<float>(static_cast<double>(centre) +
                              static_cast<double>(units) / kPointerUnitsPerPixel);
}

// Compares representations, not values: 0.0 and -0.0 differ, and a NaN equals itself when its bits
// match. With == a frame going from 0.0 to -0.0 would count as unchanged, and the replay would get
// other bits than the run had.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(glm::vec2 a, glm::vec2 b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}

// Seven bits a byte, lowest first, with the high bit set on every byte but the last. 300 becomes
// 0xAC 0x02: its low seven bits are 44, plus 0x80, then 300 >> 7 = 2. Values below 128 take one
// byte, 64-bit ones up to ten.
void PutVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}
// Interleaves the signs so that small changes either way stay short as varints: 0, -1, 1, -2
// become 0, 1, 2, 3. The shift left is done unsigned, where lost high bits are no overflow.
std::uint64_t Zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
// Undoes Zigzag: the lowest bit holds the sign, and negating it gives a mask of all ones or zeros.
// 3 gives 1 ^ -1 = -2.
std::int64_t Unzigzag(std::uint64_t raw) {
    return static_cast<std::int64_t>(raw >> 1) ^ -static_cast<std::int64_t>(raw & 1);
}
void PutSigned(std::string& out, std::int64_t value) {
    PutVarint(out, Zigzag(value));
}
// The length goes first, so a text may hold any bytes, zeros included, and needs no terminator.
void PutText(std::string& out, std::string_view text) {
    PutVarint(out, text.size());
    out.append(text);
}
// Copies the value as it lies in memory, in the byte order of the machine; Reader::Raw copies it
// back the same way. T must be trivially copyable and free of padding, or the bytes written would
// not be determined by the value.
template <class T>
void PutRaw(std::string& out, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// A step in whole microseconds, or -1 when it is none (or out of the format's range).
std::int64_t WholeMicros(double step) {
    // The last line of this function accepts a step only if dividing its microseconds again gives
    // the same bits. 0.0167 yields 16700, while 1/60 rounds to 16667, which does not restore it,
    // so it yields -1. The negated comparison catches NaN as well.
    const double micros = step * 1e6;
    if (!(micros >= 0.0 && micros < 1e12)) return -1;
    const std::int64_t whole = std::llround(micros);
    return SameBits(static_cast<double>(whole) / 1e6, step) ? whole : -1;
}
// What a change of step is counted from: the previous step on the grid of the window's steps
// (1/60 s counts as 16.7 ms), so the step after one of exactly the frame period is a change too.
std::int64_t BaseMicros(double previous) {
    // 1/60 s is 166.67 units, rounded to 167, hence 16700 microseconds. Reader::ReadFrame calls
    // this on its own previous step, so another rounding here would shift the steps of files
    // already written. A previous step that is NaN, negative or too large counts as 0.
    const double units = previous * (1e6 / static_cast<double>(kStepUnitMicros));
    return units >= 0.0 && units < 1e10 ? std::llround(units) * kStepUnitMicros : 0;
}

// Step codes: 0 the default step, 1 eight raw bytes follow, 2 a varint of whole microseconds
// follows, n >= 3 is the previous step plus (n - 3, zigzagged) tenths of a millisecond: a
// window's quantized steps, which move by a few tenths from frame to frame, in one byte.
// Before version 3, n >= 2 was n - 2 whole microseconds.
void PutStep(std::string& out, double step, double previous, std::uint32_t format) {
    // The bits are compared before the microseconds are tried, so the default step costs one byte
    // even where it is no whole number of microseconds.
    if (SameBits(step, kDefaultStep)) {
        PutVarint(out, 0);
        return;
    }
    const std::int64_t micros = WholeMicros(step);
    if (micros < 0) {
        PutVarint(out, 1);
        PutRaw(out, step);
        return;
    }
    // Older formats had no code for a change, so the microseconds themselves are shifted past
    // codes 0 and 1: 16700 is written as 16702.
    if (format < 3) {
        PutVarint(out, static_cast<std::uint64_t>(micros) + 2);
        return;
    }
    // After a step of 1/60 s (base 16700) a step of 0.0171 s is a change of 400, so 4 tenths,
    // zigzagged to 8 and written as code 11. A change that is no multiple of 100 falls through to
    // code 2.
    const std::int64_t change = micros - BaseMicros(previous);
    if (change % kStepUnitMicros == 0) {
        PutVarint(out, Zigzag(change / kStepUnitMicros) + 3);
        return;
    }
    PutVarint(out, 2);
    PutVarint(out, static_cast<std::uint64_t>(micros));
}

// The pointer's axis: an even code is twice the zigzagged change of its units, 1 four raw bytes.
void PutAxis(std::string& out, float pointer, float centre, std::int64_t& lastUnits) {
    // Writes the raw float whenever the units would not restore it exactly, so the pointer is
    // replayed without loss. The change is shifted left by one to leave the odd codes free for
    // that escape: a move of 3 units zigzags to 6 and is written as 12.
    const std::int64_t units = PointerUnits(pointer, centre);
    if (SameBits(FromUnits(centre, units), pointer)) {
        PutVarint(out, Zigzag(units - lastUnits) << 1);
    } else {
        PutVarint(out, 1);
        PutRaw(out, pointer);
    }
    // Kept after raw bytes too: the reader derives the same units from the pointer it has decoded,
    // so the next change is counted from one base on both sides.
    lastUnits = units;
}

// Text follows for Type and a fraction for Slide; other kinds end after the path.
// Reader::ReadAction picks what to read from the same kind, so a kind with further data needs a
// branch in both. The numbers of the kinds are stored in the file.
void PutAction(std::string& out, const UiAction& action) {
    out.push_back(static_cast<char>(action.kind));
    PutText(out, action.path);
    if (action.kind == UiAction::Kind::Type) PutText(out, action.text);
    if (action.kind == UiAction::Kind::Slide) PutRaw(out, action.fraction);
}

// --- Fields of a JSON text --------------------------------------------------------------------

class FieldScanner {
public:
    // Splits a JSON text into leaf fields with their paths, in one pass and without building a
    // tree. {"a":{"b":[1,2]}} gives a.b[0] = 1 and a.b[1] = 2. Values are slices of the source
    // text as spelled, so a change in formatting inside one changes its hash.
    explicit FieldScanner(std::string_view text) : text_(text) {}

    // Text left over after the value counts as failure. The fields found before a failure remain
    // in out; FieldsOf clears them.
    bool Scan(std::vector<Field>& out) {
        std::string path;
        if (!Value(path, 0, out)) return false;
        Space();
        return at_ == text_.size();
    }

private:
    void Space() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r'))
            ++at_;
    }
    // Moves past a quoted string, collecting its characters when out is given. Escapes are not
    // decoded: the character after a backslash is taken as it is, which is enough not to mistake
    // an escaped quote for the end. Returns false if the string is not closed.
    bool String(std::string* out) {
        if (at_ >= text_.size() || text_[at_] != '"') return false;
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (c == '\\') {
                if (at_ >= text_.size()) return false;
                if (out) out->push_back(text_[at_]);
                ++at_;
                continue;
            }
            if (out) out->push_back(c);
        }
        return false;
    }
    // Skips one value without looking inside.
    bool Skip() {
        Space();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        if (c == '"') return String(nullptr);
        if (c == '{' || c == '[') {
            // Objects and arrays share one depth counter, and the kind of a closing bracket is not
            // compared with its opening one. Strings are stepped over whole, since a bracket
            // inside one must not count.
            int depth = 0;
            while (at_ < text_.size()) {
                const char d = text_[at_];
                if (d == '"') {
                    if (!String(nullptr)) return false;
                    continue;
                }
                ++at_;
                if (d == '{' || d == '[') ++depth;
                if ((d == '}' || d == ']') && --depth == 0) return true;
            }
            return false;
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '}' && text_[at_] != ']' &&
               text_[at_] != ' ')
            ++at_;
        // Requires at least one character, so a missing value, as in [1,], is refused.
        return at_ > start;
    }
    // Emits one field for a scalar, for an empty container, and for a container kFieldDepth levels
    // down; other containers are entered, one recursion per level, so the recursion is bounded by
    // kFieldDepth. The path is a shared buffer that children extend and the loop cuts back.
    bool Value(std::string& path, int depth, std::vector<Field>& out) {
        Space();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        const std::size_t start = at_;
        if ((c != '{' && c != '[') || depth >= kFieldDepth) {
            if (!Skip()) return false;
            out.push_back({path, text_.substr(start, at_ - start)});
            return true;
        }
        ++at_;
        const std::size_t base = path.size();
        const char close = c == '{' ? '}' : ']';
        Space();
        // An empty container is a field of its own, so a list that loses its last element still
        // shows up as a changed value.
        if (at_ < text_.size() && text_[at_] == close) {
            ++at_;
            out.push_back({path, text_.substr(start, at_ - start)});
            return true;
        }
        for (std::size_t index = 0;; ++index) {
            // Drops what the previous element appended. Without this the second key would be
            // attached to the path of the first.
            path.resize(base);
            if (c == '{') {
                Space();
                std::string key;
                if (!String(&key)) return false;
                Space();
                if (at_ >= text_.size() || text_[at_] != ':') return false;
                ++at_;
                // No dot before a key at the top, but one after an index: the key x in the first
                // element of an array gives [0].x.
                if (!path.empty()) path.push_back('.');
                path += key;
            } else {
                path += '[' + std::to_string(index) + ']';
            }
            if (!Value(path, depth + 1, out)) return false;
            Space();
            if (at_ >= text_.size()) return false;
            if (text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (text_[at_] != close) return false;
            ++at_;
            path.resize(base);
            return true;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::uint32_t Hash(std::string_view bytes) {
    // FNV-1a; 0 is kept for "gone".
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be widened
        // with ones in the upper bits and give another hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
}

// A text the scanner cannot read to its end becomes one field with an empty path. It is then
// compared as a whole, so its changes are still noticed.
std::vector<Field> FieldsOf(std::string_view text) {
    std::vector<Field> fields;
    if (!FieldScanner(text).Scan(fields)) {
        fields.clear();
        fields.push_back({"", text});
    }
    return fields;
}

// Hashes the relative path and content hash of every regular file listed below dir. The paths are
// relative and generic so that the place of the directory has no influence. Errors in listing come
// through the error code and end the walk instead of throwing.
std::uint32_t FingerprintOf(const std::filesystem::path& dir) {
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    std::error_code code;
    for (std::filesystem::recursive_directory_iterator it(dir, code), end; !code && it != end;
         it.increment(code)) {
        if (it->is_regular_file(code))
            files.emplace_back(it->path().lexically_relative(dir).generic_string(), it->path());
    }
    // The order of a directory walk is unspecified; sorted by relative path, the same files give
    // the same sum.
    std::sort(files.begin(), files.end());
    std::string sums;
    for (const auto& file : files) {
        std::ifstream in(file.second, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        sums += file.first;
        // The zero byte separates the name from the hash after it, as a path cannot contain one.
        sums.push_back('\0');
        PutRaw(sums, Hash(bytes));
    }
    return Hash(sums);
}

double QuantizedStep(double measured, double period, double& carry) {
    const double wanted = measured + carry;
    // The rounded count is divided by 10000 rather than multiplied by 0.0001: the division gives
    // the double nearest to the decimal, the same bits WholeMicros gets from its microseconds, so
    // PutStep needs no raw bytes for it.
    double step = std::abs(wanted - period) <= 0.001
                      ? period
                      : std::round(wanted * (1e6 / kStepUnitMicros)) / (1e6 / kStepUnitMicros);
    // A step cannot run backwards. A negative one becomes 0, and the debt stays in carry to be
    // taken from the next frames.
    if (!(step >= 0.0)) step = 0.0;
    carry = wanted - step;
    return step;
}

// --- Writer -----------------------------------------------------------------------------------

std::unique_ptr<Writer> Writer::Create(const std::string& path, const Header& header, std::string& error,
                                       std::uint32_t format) {
    // The recording is written under the name with ".partial" and takes its real name in Commit.
    // Each early return below destroys the writer, which removes the partial file again.
    std::unique_ptr<Writer> writer(new Writer());
    writer->format_ = std::clamp(format, kOldestFormatVersion, kFormatVersion);
    writer->path_ = path;
    writer->partial_ = path + ".partial";
    writer->file_ = std::fopen(writer->partial_.c_str(), "wb");
    if (writer->file_ == nullptr) {
        error = writer->partial_ + ": " + std::strerror(errno);
        return nullptr;
    }
    // Reader::ReadHeader reads these fields in the same order, and the assets are there from
    // format 3 on. The store has to come sorted by key without repeats, since the reader refuses
    // anything else; it is written here in the order given.
    std::string& out = writer->buffer_;
    out.append(kMagic);
    PutVarint(out, writer->format_);
    PutText(out, header.version);
    if (writer->format_ >= 3) PutRaw(out, header.assets);
    PutVarint(out, header.seed);
    PutText(out, header.scene);
    PutText(out, header.deviceId);
    PutText(out, header.utcStamp);
    PutText(out, header.arenaFile);
    PutVarint(out, header.raise.size());
    for (const std::string& name : header.raise)
        PutText(out, name);
    PutVarint(out, header.store.size());
    for (const auto& [key, value] : header.store) {
        PutText(out, key);
        out.push_back(value.kind == platform::StoredKind::Int ? 0 : 1);
        if (value.kind == platform::StoredKind::Int)
            PutSigned(out, value.intValue);
        else
            PutText(out, value.stringValue);
    }
    // Sends the header out at once, so a disk that refuses it makes Create return null with the
    // error set, before a frame is recorded.
    writer->Flush();
    if (!writer->ok()) {
        error = writer->error();
        return nullptr;
    }
    return writer;
}

// Writes what is still buffered before closing, including an end mark added after Commit.
Writer::~Writer() {
    if (file_ != nullptr) {
        Flush();
        std::fclose(file_);
    }
    // A run that never started leaves the file it would have replaced as it was.
    if (!committed_) std::remove(partial_.c_str());
}

// Puts the partial file in place of path_; until then an earlier recording there stays untouched.
// The buffer goes out first, so a failed write prevents the replacement. Later calls do nothing
// but report ok().
bool Writer::Commit() {
    if (committed_) return ok();
    Flush();
    if (!ok()) return false;
    // The open file keeps its place on disk across the rename: the writes go on into it.
    if (std::rename(partial_.c_str(), path_.c_str()) != 0) {
        error_ = path_ + ": " + std::strerror(errno);
        return false;
    }
    committed_ = true;
    return true;
}

// Gives each name a number the first time it is used and writes a Name record at that moment. The
// reader numbers names by their order in the file, so ids must run 0, 1, 2 without gaps, and the
// record has to precede the first use of its id.
std::uint32_t Writer::NameId(const std::string& name) {
    const auto [it, added] = names_.try_emplace(name, static_cast<std::uint32_t>(names_.size()));
    if (added) {
        FlushIdle();
        buffer_.push_back(static_cast<char>(Tag::Name));
        PutText(buffer_, name);
    }
    return it->second;
}

// Every other kind of record calls this before its tag. Were the pending run written later, the
// reader would see those frames on the wrong side of the record.
void Writer::FlushIdle() {
    if (idle_ == 0) return;
    buffer_.push_back(static_cast<char>(Tag::Idle));
    PutVarint(buffer_, idle_);
    idle_ = 0;
}

// Pushes the buffer through to the system, so that a process that dies later does not lose it.
// After a failure the error is kept and further calls do nothing, since ok() is then asked first.
void Writer::Flush() {
    if (file_ == nullptr || buffer_.empty() || !ok()) return;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size() || std::fflush(file_) != 0) {
        error_ = (committed_ ? path_ : partial_) + ": " + std::strerror(errno);
        return;
    }
    written_ += buffer_.size();
    buffer_.clear();
}

void Writer::Pause(bool paused) {
    FlushIdle();
    buffer_.push_back(static_cast<char>(Tag::Pause));
    buffer_.push_back(paused ? 1 : 0);
}

void Writer::ConsoleBattle(std::uint64_t island) {
    FlushIdle();
    buffer_.push_back(static_cast<char>(Tag::ConsoleBattle));
    PutVarint(buffer_, island);
}

void Writer::BetweenFrames(const UiAction& action) {
    FlushIdle();
    buffer_.push_back(static_cast<char>(Tag::BetweenFrames));
    PutAction(buffer_, action);
}

// Writes a frame as its differences from last_, which has to equal what the reader holds in frame_
// at this point. The comparisons go by bits, so no change is too small to be stored.
void Writer::AddFrame(const FrameInput& frame) {
    std::uint8_t flags = 0;
    if (!SameBits(frame.step, last_.step)) flags |= kStep;
    if (frame.held) flags |= kHeld;
    if (frame.down) flags |= kDown;
    if (!SameBits(frame.centre, last_.centre)) flags |= kCentre;
    // A new centre forces the pointer out as well: its units are counted from the centre, and both
    // sides have to renew them.
    if (!SameBits(frame.pointer, last_.pointer) || (flags & kCentre) != 0) flags |= kPointer;
    if (frame.keys != last_.keys) flags |= kKeys;
    if (!frame.actions.empty()) flags |= kActions;
    // Held alone is no change if it was held before; letting go is one, although its flag is then
    // clear. An idle frame leaves last_ as it is, because nothing in it differs. The run is cut at
    // kLongestIdleRun, as the reader refuses longer ones.
    if ((flags & ~kHeld) == 0 && frame.held == last_.held) {
        if (++idle_ == kLongestIdleRun) FlushIdle();
        return;
    }
    FlushIdle();
    buffer_.push_back(static_cast<char>(Tag::Frame));
    buffer_.push_back(static_cast<char>(flags));
    if (flags & kStep) PutStep(buffer_, frame.step, last_.step, format_);
    // The centre goes before the pointer, because the reader needs the new centre to turn units
    // into a position.
    if (flags & kCentre) {
        PutRaw(buffer_, frame.centre.x);
        PutRaw(buffer_, frame.centre.y);
    }
    if (flags & kPointer) {
        PutAxis(buffer_, frame.pointer.x, frame.centre.x, pointerUnits_[0]);
        PutAxis(buffer_, frame.pointer.y, frame.centre.y, pointerUnits_[1]);
    }
    if (flags & kKeys) buffer_.push_back(static_cast<char>(frame.keys));
    if (flags & kActions) {
        PutVarint(buffer_, frame.actions.size());
        for (const UiAction& action : frame.actions)
            PutAction(buffer_, action);
    }
    last_ = frame;
    // Presses and actions belong to one frame and are not carried over. NextRecord clears the same
    // two when it repeats a frame for an idle run.
    last_.actions.clear();
    last_.down = false;
}

// Records how the parts differ from the previous checkpoint. If a part had fields a and b and now
// has an unchanged a and a new c, the record holds the hash of c, the id of b as removed, and
// nothing for a. The changes are collected first because NameId writes records of its own, which
// must not land inside the Check record.
void Writer::AddCheckpoint(std::uint64_t second,
                           const std::vector<std::pair<std::string, std::string>>& parts) {
    struct Change {
        std::uint32_t part;
        std::uint32_t hash;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> fields;
        std::vector<std::uint32_t> removed;
    };
    std::vector<Change> changes;
    std::vector<std::uint32_t> seen;
    seen.reserve(parts.size());
    for (const auto& [name, text] : parts) {
        const std::uint32_t id = NameId(name);
        seen.push_back(id);
        const std::uint32_t hash = Hash(text);
        PartState& state = parts_[id];
        state.stored = name.starts_with("store:");
        // An unchanged hash skips the splitting into fields, and the part does not appear in the
        // record.
        if (state.hash == hash) continue;
        state.hash = hash;
        Change change{id, hash, {}, {}};
        std::unordered_map<std::uint32_t, std::uint32_t> now;
        for (const Field& field : FieldsOf(text)) {
            const std::uint32_t fieldId = NameId(field.path);
            const std::uint32_t fieldHash = Hash(field.value);
            now[fieldId] = fieldHash;
            const auto was = state.fields.find(fieldId);
            if (was == state.fields.end() || was->second != fieldHash)
                change.fields.emplace_back(fieldId, fieldHash);
        }
        for (const auto& [fieldId, unused] : state.fields) {
            if (!now.contains(fieldId)) change.removed.push_back(fieldId);
        }
        state.fields = std::move(now);
        changes.push_back(std::move(change));
    }
    // A stored key deleted since the last checkpoint. Handlers are checked only while the
    // island is loaded, and their records stay as they were meanwhile: they never count as gone.
    for (auto& [id, state] : parts_) {
        // Skips parts already marked gone, parts that are not stored keys, and those seen in this
        // call. Setting the hash to 0 below reports a deletion once; if the key comes back, its
        // hash differs from 0 and all its fields are written again.
        if (state.hash == 0 || !state.stored || std::find(seen.begin(), seen.end(), id) != seen.end())
            continue;
        state.hash = 0;
        state.fields.clear();
        changes.push_back({id, 0, {}, {}});
    }
    FlushIdle();
    buffer_.push_back(static_cast<char>(Tag::Check));
    PutVarint(buffer_, second);
    PutVarint(buffer_, changes.size());
    for (const Change& change : changes) {
        PutVarint(buffer_, change.part);
        PutRaw(buffer_, change.hash);
        PutVarint(buffer_, change.fields.size());
        for (const auto& [fieldId, hash] : change.fields) {
            PutVarint(buffer_, fieldId);
            PutRaw(buffer_, hash);
        }
        PutVarint(buffer_, change.removed.size());
        for (const std::uint32_t fieldId : change.removed)
            PutVarint(buffer_, fieldId);
    }
    // Each checkpoint reaches the file at once, so a run that dies loses at most the input after
    // its last one.
    Flush();
}

// The frame count lets Check compare what was recorded with what the file holds. Commit covers a
// run that ends before it was committed; on a committed writer it returns without flushing, and
// the end mark goes out with the destructor.
void Writer::End(std::uint64_t frames) {
    FlushIdle();
    buffer_.push_back(static_cast<char>(Tag::End));
    PutVarint(buffer_, frames);
    Commit();
}

// --- Reader -----------------------------------------------------------------------------------

bool Reader::Fail(std::size_t at, std::string_view what, std::string_view reason) {
    if (error_.empty()) {
        error_ =
            file_ + ": at byte " + std::to_string(at) + ", " + std::string(what) + ": " + std::string(reason);
    }
    return false;
}

// A failure because the bytes ran out, as opposed to bytes that are wrong. Next turns this kind
// into a normal end of the recording. It is marked for the first error alone, in step with Fail.
bool Reader::Short(std::size_t at, std::string_view what, std::string_view reason) {
    if (error_.empty()) short_ = true;
    return Fail(at, what, reason);
}

bool Reader::Byte(std::uint8_t& out, std::string_view what) {
    if (at_ >= bytes_.size()) return Short(at_, what, "the file ends here");
    out = static_cast<std::uint8_t>(bytes_[at_++]);
    return true;
}

bool Reader::Varint(std::uint64_t& out, std::string_view what) {
    const std::size_t start = at_;
    out = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (at_ >= bytes_.size()) return Short(start, what, "the file ends inside a number");
        const auto byte = static_cast<std::uint8_t>(bytes_[at_++]);
        // Nine bytes fill 63 bits, so the tenth has room for one more. Other bits in it would be
        // shifted out unnoticed, and a continuation bit there ends the loop in the same error.
        if (shift == 63 && (byte & 0x7E) != 0) return Fail(start, what, "a number beyond 64 bits");
        out |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return Fail(start, what, "a number beyond 64 bits");
}

bool Reader::Signed(std::int64_t& out, std::string_view what) {
    std::uint64_t raw = 0;
    if (!Varint(raw, what)) return false;
    out = Unzigzag(raw);
    return true;
}

bool Reader::Text(std::string& out, std::string_view what) {
    const std::size_t start = at_;
    std::uint64_t size = 0;
    if (!Varint(size, what)) return false;
    // Compared with the bytes left instead of adding size to at_, which could wrap for a huge
    // size. The subtraction holds because at_ does not pass the end.
    if (size > bytes_.size() - at_) return Short(start, what, "a text longer than the rest of the file");
    out.assign(bytes_, at_, static_cast<std::size_t>(size));
    at_ += static_cast<std::size_t>(size);
    return true;
}

bool Reader::Raw(void* out, std::size_t size, std::string_view what) {
    if (size > bytes_.size() - at_) return Short(at_, what, "the file ends here");
    std::memcpy(out, bytes_.data() + at_, size);
    at_ += size;
    return true;
}

// Accepts an id if its Name record has already been read, so callers can index the names without a
// check of their own.
bool Reader::NameRef(std::uint32_t& out, std::string_view what) {
    const std::size_t start = at_;
    std::uint64_t id = 0;
    if (!Varint(id, what)) return false;
    if (id >= names_.size()) return Fail(start, what, "names a part or field the file has not defined");
    out = static_cast<std::uint32_t>(id);
    return true;
}

// Must be called once before Next: it sets version_, which decides how steps, actions and records
// are decoded, and leaves at_ on the first record.
bool Reader::ReadHeader(Header& header) {
    if (bytes_.size() < kMagic.size() || std::string_view(bytes_).substr(0, kMagic.size()) != kMagic)
        return Fail(0, "header", "not a recording of this game (it does not start with \"ISLEREC\")");
    at_ = kMagic.size();
    std::uint64_t version = 0;
    if (!Varint(version, "format version")) return false;
    if (version < kOldestFormatVersion || version > kFormatVersion) {
        return Fail(kMagic.size(), "format version",
                    "version " + std::to_string(version) + "; this build reads versions " +
                        std::to_string(kOldestFormatVersion) + " to " + std::to_string(kFormatVersion));
    }
    version_ = static_cast<std::uint32_t>(version);
    std::uint64_t count = 0;
    header.assets = 0;
    if (!Text(header.version, "build version") ||
        (version_ >= 3 && !Raw(&header.assets, sizeof header.assets, "designer files")) ||
        !Varint(header.seed, "seed") || !Text(header.scene, "scene") || !Text(header.deviceId, "device id") ||
        !Text(header.utcStamp, "start time") || !Text(header.arenaFile, "arena file") ||
        !Varint(count, "raised channels"))
        return false;
    // An entry takes at least one byte, so a count above the bytes left cannot be true. Checking
    // it before the resize keeps a damaged count from asking for a huge allocation.
    if (count > bytes_.size() - at_) return Fail(at_, "raised channels", "more than the file can hold");
    header.raise.resize(static_cast<std::size_t>(count));
    for (std::string& name : header.raise) {
        if (!Text(name, "raised channel")) return false;
    }
    if (!Varint(count, "stored keys")) return false;
    if (count > bytes_.size() - at_) return Fail(at_, "stored keys", "more than the file can hold");
    header.store.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string key;
        std::uint8_t kind = 0;
        if (!Text(key, "stored key")) return false;
        const std::size_t kindAt = at_;
        if (!Byte(kind, "stored key " + key)) return false;
        // Strictly rising keys rule out repeats with a single comparison against the last key.
        if (!header.store.empty() && key <= header.store.back().first)
            return Fail(kindAt, "stored key " + key, "keys out of order or repeated");
        if (kind == 0) {
            std::int64_t value = 0;
            const std::size_t valueAt = at_;
            if (!Signed(value, "stored key " + key)) return false;
            // Checked in 64 bits before the cast, which would otherwise change the value silently.
            if (value < INT32_MIN || value > INT32_MAX)
                return Fail(valueAt, "stored key " + key, "an int beyond 32 bits");
            header.store.emplace_back(key, platform::StoredValue::Int(static_cast<int>(value)));
        } else if (kind == 1) {
            std::string value;
            if (!Text(value, "stored key " + key)) return false;
            header.store.emplace_back(key, platform::StoredValue::String(std::move(value)));
        } else {
            return Fail(kindAt, "stored key " + key,
                        "kind " + std::to_string(kind) + " is neither int (0) nor text (1)");
        }
    }
    return true;
}

// Applies one record to frame_ in place, so fields without a flag keep their value from the frame
// before. A failure midway leaves frame_ partly updated; its content counts after an Event::Frame.
bool Reader::ReadFrame() {
    const std::size_t start = at_;
    std::uint8_t flags = 0;
    if (!Byte(flags, "frame")) return false;
    if ((flags & ~kKnownFlags) != 0) return Fail(start, "frame", "unknown flags " + std::to_string(flags));
    if (flags & kStep) {
        const std::size_t stepAt = at_;
        std::uint64_t code = 0;
        if (!Varint(code, "frame step")) return false;
        // Code 0 matches none of the branches below and keeps this value.
        double step = kDefaultStep;
        if (code == 1) {
            if (!Raw(&step, sizeof step, "frame step")) return false;
        } else if (version_ < 3 && code >= 2) {
            step = static_cast<double>(code - 2) / 1e6;
        } else if (code == 2) {
            std::uint64_t micros = 0;
            if (!Varint(micros, "frame step")) return false;
            if (micros > 1000000) return Fail(stepAt, "frame step", "a step outside 0 to 1 s");
            step = static_cast<double>(micros) / 1e6;
        } else if (code >= 3) {
            const std::int64_t change = Unzigzag(code - 3);
            // The change is bounded to 10000 tenths either way, one second, before it is
            // multiplied, so the product cannot overflow.
            if (change < -1000000 / kStepUnitMicros || change > 1000000 / kStepUnitMicros)
                return Fail(stepAt, "frame step", "a step outside 0 to 1 s");
            // Code 11 after a step of 1/60 s: 8 unzigzags to 4, 16700 + 400 = 17100 microseconds,
            // so 0.0171 s, the bits PutStep started from.
            const std::int64_t micros = BaseMicros(frame_.step) + change * kStepUnitMicros;
            if (micros < 0 || micros > 1000000) return Fail(stepAt, "frame step", "a step outside 0 to 1 s");
            step = static_cast<double>(micros) / 1e6;
        }
        // Raw bytes can hold NaN, infinity or a negative number, and the older codes a step of any
        // length, so the limits are tested once more for every code.
        if (!std::isfinite(step) || step < 0.0 || step > 1.0)
            return Fail(stepAt, "frame step", "a step outside 0 to 1 s");
        frame_.step = step;
    }
    frame_.held = (flags & kHeld) != 0;
    frame_.down = (flags & kDown) != 0;
    if (flags & kCentre) {
        if (!Raw(&frame_.centre.x, 4, "stick centre") || !Raw(&frame_.centre.y, 4, "stick centre"))
            return false;
    }
    if (flags & kPointer) {
        float* axes[2] = {&frame_.pointer.x, &frame_.pointer.y};
        const float centre[2] = {frame_.centre.x, frame_.centre.y};
        for (int axis = 0; axis < 2; ++axis) {
            const std::size_t axisAt = at_;
            std::uint64_t code = 0;
            if (!Varint(code, "pointer")) return false;
            if (code == 1) {
                if (!Raw(axes[axis], 4, "pointer")) return false;
            } else if ((code & 1) != 0) {
                return Fail(axisAt, "pointer", "an odd code other than 1");
            } else {
                const std::int64_t change = Unzigzag(code >> 1);
                // Added as unsigned, because a damaged change could overflow a signed sum, which
                // is undefined.
                const std::int64_t units = static_cast<std::int64_t>(
                    static_cast<std::uint64_t>(pointerUnits_[axis]) + static_cast<std::uint64_t>(change));
                *axes[axis] = FromUnits(centre[axis], units);
            }
            // Taken from the decoded pointer for both codes, as PutAxis does, so the next change
            // starts from the same units.
            pointerUnits_[axis] = PointerUnits(*axes[axis], centre[axis]);
        }
    }
    if (flags & kKeys) {
        const std::size_t keysAt = at_;
        if (!Byte(frame_.keys, "keys")) return false;
        // The keys are four bits, so 15 is all of them together.
        if (frame_.keys > 15) return Fail(keysAt, "keys", "more than the four keys");
    }
    frame_.actions.clear();
    if (flags & kActions) {
        std::uint64_t count = 0;
        if (!Varint(count, "ui actions")) return false;
        if (count == 0) return Fail(at_, "ui actions", "a count of none");
        // Every action takes at least two bytes, so such a count means that the rest of the record
        // is absent; it is treated as a cut file.
        if (count > bytes_.size() - at_) return Short(at_, "ui actions", "a count the file cannot hold");
        for (std::uint64_t i = 0; i < count; ++i) {
            UiAction action;
            if (!ReadAction(action)) return false;
            frame_.actions.push_back(std::move(action));
        }
    }
    return true;
}

bool Reader::ReadAction(UiAction& action) {
    const std::size_t kindAt = at_;
    std::uint8_t kind = 0;
    if (!Byte(kind, "ui action")) return false;
    // Version 1 knew the taps and the typing only.
    const std::uint8_t last = version_ >= 2 ? UiAction::kLastKind : 3;
    // Tested before the cast, so that action.kind holds a kind this version of the format has.
    if (kind > last) return Fail(kindAt, "ui action", "unknown kind " + std::to_string(kind));
    action.kind = static_cast<UiAction::Kind>(kind);
    if (!Text(action.path, "ui action path")) return false;
    if (action.kind == UiAction::Kind::Type && !Text(action.text, "typed text")) return false;
    if (action.kind == UiAction::Kind::Slide) {
        const std::size_t fractionAt = at_;
        if (!Raw(&action.fraction, sizeof action.fraction, "slider fraction")) return false;
        if (!std::isfinite(action.fraction) || action.fraction < 0.0f || action.fraction > 1.0f)
            return Fail(fractionAt, "slider fraction", "not a fraction from 0 to 1");
    }
    return true;
}

// Refills checkpoint_ with one entry per changed part; parts without an entry are as they were at
// the checkpoint before. A hash of 0 says that a stored key is gone. The ids refer to Name records
// read earlier.
bool Reader::ReadCheck() {
    checkpoint_.parts.clear();
    std::uint64_t count = 0;
    if (!Varint(checkpoint_.second, "checkpoint") || !Varint(count, "checkpoint parts")) return false;
    if (count > bytes_.size() - at_) return Short(at_, "checkpoint parts", "more than the file can hold");
    for (std::uint64_t i = 0; i < count; ++i) {
        PartChange part;
        std::uint64_t fields = 0;
        if (!NameRef(part.part, "checkpoint part") || !Raw(&part.hash, 4, "checkpoint hash") ||
            !Varint(fields, "checkpoint fields"))
            return false;
        if (fields > bytes_.size() - at_)
            return Short(at_, "checkpoint fields", "more than the file can hold");
        for (std::uint64_t f = 0; f < fields; ++f) {
            std::uint32_t id = 0;
            std::uint32_t hash = 0;
            if (!NameRef(id, "checkpoint field") || !Raw(&hash, 4, "checkpoint field hash")) return false;
            part.fields.emplace_back(id, hash);
        }
        if (!Varint(fields, "checkpoint removed fields")) return false;
        if (fields > bytes_.size() - at_)
            return Short(at_, "checkpoint removed fields", "more than the file can hold");
        for (std::uint64_t f = 0; f < fields; ++f) {
            std::uint32_t id = 0;
            if (!NameRef(id, "checkpoint removed field")) return false;
            part.removedFields.push_back(id);
        }
        checkpoint_.parts.push_back(std::move(part));
    }
    return true;
}

// Wraps NextRecord so that a file cut off inside a record ends like one cut between two records.
// The reason is kept in cutAt_ without the file name and the start of the dropped record in
// cutOffset_; bytes that are wrong stay an error.
Reader::Event Reader::Next() {
    const Event event = NextRecord();
    if (event != Event::Error || !short_ || !cutAt_.empty()) return event;
    // The file ends inside this record: a run that died, a short write or a full disk. What came
    // before it is whole and replays; the partial record is dropped.
    const std::string prefix = file_ + ": ";
    cutAt_ = error_.starts_with(prefix) ? error_.substr(prefix.size()) : error_;
    cutOffset_ = recordStart_;
    error_.clear();
    idleLeft_ = 0;
    // Moves to the end so that further calls return Eof again.
    at_ = bytes_.size();
    return Event::Eof;
}

Reader::Event Reader::NextRecord() {
    if (!error_.empty()) return Event::Error;
    // The rest of an idle run is handed out one frame per call before another record is read. The
    // step, pointer, keys and held state stay as they are in frame_.
    if (idleLeft_ > 0) {
        --idleLeft_;
        frame_.down = false;
        frame_.actions.clear();
        return Event::Frame;
    }
    for (;;) {
        if (at_ >= bytes_.size()) return Event::Eof;
        const std::size_t start = at_;
        recordStart_ = start;
        const auto tag = static_cast<Tag>(bytes_[at_++]);
        switch (tag) {
            case Tag::Idle: {
                std::uint64_t count = 0;
                if (!Varint(count, "idle frames")) return Event::Error;
                if (count == 0 || count > kLongestIdleRun) {
                    Fail(start, "idle frames",
                         count == 0 ? "a run of no frames" : "a run longer than two years");
                    return Event::Error;
                }
                // The frame returned now is the first of the run: a count of 5 leaves 4 for the
                // next calls.
                idleLeft_ = count - 1;
                frame_.down = false;
                frame_.actions.clear();
                return Event::Frame;
            }
            case Tag::Frame:
                return ReadFrame() ? Event::Frame : Event::Error;
            case Tag::Pause: {
                std::uint8_t value = 0;
                if (!Byte(value, "pause")) return Event::Error;
                if (value > 1) {
                    Fail(start, "pause", "neither 0 nor 1");
                    return Event::Error;
                }
                paused_ = value == 1;
                return Event::Pause;
            }
            case Tag::ConsoleBattle:
                if (!Varint(consoleIsland_, "console battle")) return Event::Error;
                return Event::ConsoleBattle;
            case Tag::BetweenFrames:
                if (version_ < 2) break;  // unknown to version 1: refused below
                between_ = UiAction();
                if (!ReadAction(between_)) return Event::Error;
                return Event::BetweenFrames;
            case Tag::Name: {
                std::string name;
                if (!Text(name, "name")) return Event::Error;
                names_.push_back(std::move(name));
                // Names are no event for the caller, so the loop goes on to the next record.
                continue;
            }
            case Tag::Check:
                return ReadCheck() ? Event::Check : Event::Error;
            case Tag::End:
                if (!Varint(endFrames_, "end mark")) return Event::Error;
                // The end mark has to be the last thing in the file; anything after it is refused.
                if (at_ != bytes_.size()) {
                    Fail(at_, "end mark", "bytes after the end of the recording");
                    return Event::Error;
                }
                return Event::End;
            default:
                break;
        }
        // Records carry no length, so one with an unknown tag cannot be skipped and the reading
        // has to stop.
        Fail(start, "record", "unknown record tag " + std::to_string(static_cast<int>(tag)));
        return Event::Error;
    }
}

namespace {
std::string NoFrame(const std::string& file) {
    return file + ": the recording holds no frame (its run never started): nothing to replay";
}
}  // namespace

// Decodes every record without replaying and returns the error, or an empty text if the recording
// can be replayed. A file without an end mark passes if it holds at least one frame, since a run
// that died leaves such a file.
std::string Check(const std::string& file, const std::string& bytes) {
    Reader reader(file, bytes);
    Header header;
    if (!reader.ReadHeader(header)) return reader.error();
    std::uint64_t frames = 0;
    for (;;) {
        switch (reader.Next()) {
            case Reader::Event::Frame:
                // One for the frame just returned, plus what TakeIdle gives for the rest of its
                // run, so a long idle run takes no loop of its own.
                frames += 1 + reader.TakeIdle();
                break;
            case Reader::Event::Pause:
            case Reader::Event::ConsoleBattle:
            case Reader::Event::BetweenFrames:
            case Reader::Event::Check:
                break;
            case Reader::Event::End:
                if (frames == 0) return NoFrame(file);
                if (reader.endFrames() != frames) {
                    return file + ": the end mark counts " + std::to_string(reader.endFrames()) +
                           " frames, the file holds " + std::to_string(frames);
                }
                return "";
            case Reader::Event::Eof:
                if (frames == 0) return NoFrame(file);
                return "";
            case Reader::Event::Error:
                return reader.error();
        }
    }
}

}  // namespace app::recording
