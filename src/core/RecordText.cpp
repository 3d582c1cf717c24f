/*
 * Holds the non-template parts of the record text code: writing strings, the reader's scanning of
 * strings, integers and skipped values, and the paths used to report a bad member. The reader's
 * functions share one cursor, at_, and move it past what they accept; a false means the whole fast
 * read is given up, so the cursor need not be restored.
 */
#include "core/RecordText.h"

#include <algorithm>
#include <charconv>

namespace DataManagement::record_text {

void AppendString(std::string& out, std::string_view text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        // The platform's writer also mends broken UTF-8; item types and names are ASCII anyway.
        out += platform::ToJsonText(std::string(text));
        return;
    }
    out += '"';
    // Start of the run not yet copied. Ordinary characters are only passed over; a run is appended
    // in one piece when an escape or the end is reached. For a"b, the quote at 1 copies "a",
    // writes the escape and sets plain to 2, and the last append adds "b".
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
        out += '\\';
        switch (c) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '\b':
                out += 'b';
                break;
            case '\t':
                out += 't';
                break;
            case '\n':
                out += 'n';
                break;
            case '\f':
                out += 'f';
                break;
            case '\r':
                out += 'r';
                break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            }
        }
    }
    // Copies what follows the last escape, or the whole text if there was none.
    out.append(text, plain, text.size() - plain);
    out += '"';
}

bool Reader::ReadString(std::string& out) {
    // Cleared up front, so a reused string never keeps its old text; after a failure it may hold a
    // partial value.
    out.clear();
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    std::size_t run = ++at_;
    while (at_ < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[at_]);
        if (c != '"' && c != '\\') {
            // Control characters are not JSON; other bytes need their UTF-8 checked.
            if (c < 0x20 || c >= 0x80) return false;
            ++at_;
            continue;
        }
        out.append(text_, run, at_ - run);
        ++at_;
        if (c == '"') return true;
        // The text ended right after a backslash.
        if (at_ >= text_.size()) return false;
        switch (text_[at_++]) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            default:
                return false;
        }
        // The next run starts after the escape, whose decoded character is already in out.
        run = at_;
    }
    return false;
}

// Returns sign and magnitude apart, so the caller can check the range of its own type, including
// the most negative 64-bit value, whose magnitude doesn't fit a signed 64-bit integer.
bool Reader::ReadInteger(bool& negative, std::uint64_t& magnitude) {
    SkipSpace();
    negative = at_ < text_.size() && text_[at_] == '-';
    if (negative) ++at_;
    const std::size_t digits = at_;
    magnitude = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
        const auto digit = static_cast<std::uint64_t>(text_[at_] - '0');
        // Tests before multiplying, as unsigned overflow would wrap silently. At
        // 1844674407370955161 a further 5 still fits and gives the 64-bit maximum; a 6 is refused.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
        ++at_;
    }
    const std::size_t count = at_ - digits;
    // Refuses a lone "-" and leading zeros such as "07", but takes "0".
    if (count == 0 || (count > 1 && text_[digits] == '0')) return false;
    // A fraction or an exponent makes it a float, which an integer field refuses.
    return at_ >= text_.size() || (text_[at_] != '.' && text_[at_] != 'e' && text_[at_] != 'E');
}

bool Reader::SkipValue(int depth) {
    constexpr int kDeepest = 64;
    SkipSpace();
    // Nesting is limited because each level is a recursive call; depth 64 is still read, 65 is
    // refused.
    if (at_ >= text_.size() || depth > kDeepest) return false;
    const char c = text_[at_];
    if (c == '"') {
        std::string ignored;
        return ReadString(ignored);
    }
    if (c == '{' || c == '[') {
        const char close = c == '{' ? '}' : ']';
        ++at_;
        // An empty object or array ends here, since the loop below demands at least one value.
        // That also refuses a trailing comma: after "[1," the "]" is no value.
        if (Consume(close)) return true;
        do {
            if (c == '{') {
                SkipSpace();
                std::string ignored;
                if (!ReadString(ignored) || !Consume(':')) return false;
            }
            if (!SkipValue(depth + 1)) return false;
        } while (Consume(','));
        return Consume(close);
    }
    if (ConsumeWord("true") || ConsumeWord("false") || ConsumeWord("null")) return true;
    return SkipNumber();
}

bool Reader::SkipNumber() {
    // The JSON grammar exactly: a value the platform's reader would refuse must not pass here.
    const auto digitsFrom = [&](std::size_t from) {
        std::size_t end = from;
        while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9')
            ++end;
        return end;
    };
    // Works on a local position and moves at_ only once the whole number is valid. In "-0.50e+3"
    // the integer part is "0", the fraction "50" and the exponent "3"; "01", "1." and "1e" are
    // refused.
    std::size_t end = at_;
    if (end < text_.size() && text_[end] == '-') ++end;
    const std::size_t integer = end;
    end = digitsFrom(integer);
    if (end == integer || (end - integer > 1 && text_[integer] == '0')) return false;
    if (end < text_.size() && text_[end] == '.') {
        const std::size_t fraction = end + 1;
        end = digitsFrom(fraction);
        if (end == fraction) return false;
    }
    if (end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
        end = digitsFrom(exponent);
        if (end == exponent) return false;
    }
    at_ = end;
    return true;
}

std::optional<std::string> FindRepeatedMember(std::string_view text) {
    std::vector<std::string> repeated = platform::RepeatedMembers(text);
    if (repeated.empty()) return std::nullopt;
    // Only the first path is reported, even if several members repeat.
    return std::move(repeated.front());
}

std::string IndexStep(std::size_t index) {
    // Appended piece by piece: "[" + text makes GCC 12 see a copy of up to SIZE_MAX bytes in
    // every list type the finder is instantiated for, and warn about it in Release builds.
    char digits[24];
    // 24 characters hold any 64-bit index, which has at most 20 digits, so the conversion can't
    // run out of room.
    char* end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    std::string step;
    step.reserve(2 + static_cast<std::size_t>(end - digits));
    step += '[';
    step.append(digits, static_cast<std::size_t>(end - digits));
    step += ']';
    return step;
}

std::string JoinPath(const std::vector<std::string>& reversedPath) {
    std::string path;
    for (auto it = reversedPath.rbegin(); it != reversedPath.rend(); ++it) {
        // Index steps attach without a dot: "[3]", "itemData", "[0]", "list" becomes
        // "list[0].itemData[3]". The empty check must come first, because front() needs a
        // character; an empty member name still gets its dot.
        if (!path.empty() && (it->empty() || it->front() != '[')) path += '.';
        path += *it;
    }
    return path;
}

}  // namespace DataManagement::record_text
