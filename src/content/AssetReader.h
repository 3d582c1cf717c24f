#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"
#include "platform/Json.h"

namespace content {

// Reads the values of one designer file and reports every bad one in the ContentError: the
// file, the field's path ("bag.space", "steps[3].kind") and the reason. A read returns false (or
// null) on failure and leaves its output as it was; a loader goes on reading the fields that do
// not depend on it, so that one start names all that is wrong, and asks Ok() at the end. A field
// is reported once: a second problem with it, or with a member inside it, is dropped. The file's
// own rules (which values make sense together) stay with the file.
//
// The values are read as members of an object: `(object, field, name, ...)` reads
// `object[name]` and reports it as Join(field, name), so a missing member fails first with
// "missing". Number and Vec also read a value already in hand, such as an element of a list.
class AssetReader {
public:
    // Far beyond any value a designer file means; a larger one is a typing slip (1e9 for 1e-9).
    static constexpr double kLargestNumber = 1e6;
    // The longest a designer's wait or duration may be, in seconds: a longer one stops its part of
    // the game as surely as one that never ends.
    static constexpr float kLongestWait = 3600.0f;

    // Numbers larger than `largestNumber` either way are refused like infinite ones; any number
    // beyond what a float holds always is.
    AssetReader(std::string_view file, ContentError& error,
                double largestNumber = std::numeric_limits<double>::infinity());

    // Adds the problem to the error; always false, so that a check can end in
    // `return read.Fail(...)`.
    bool Fail(const std::string& field, const std::string& reason);
    // No problem reported so far.
    bool Ok() const { return failures_ == 0; }
    // Whether every one of the reads succeeded. They are all made, in the order written (a braced
    // list is evaluated in order), so that each bad one is reported.
    static bool All(std::initializer_list<bool> reads) {
        return std::all_of(reads.begin(), reads.end(), [](bool ok) { return ok; });
    }
    // Whether a problem with `field` (or with a field holding it) is reported already: its value
    // is then no ground for further checks.
    bool Reported(const std::string& field) const;

    // "bag" and "space" make "bag.space"; a member of the whole file is its name alone.
    static std::string Join(const std::string& field, std::string_view member);
    // "steps" and 3 make "steps[3]".
    static std::string Index(const std::string& field, std::size_t index);
    // A bound as a reason shows it: 0, 0.5, 180.
    static std::string Format(float value);
    // Names for a reason: "Wood, Stone, Metal".
    template <class Names>
    static std::string Listing(const Names& names) {
        std::string text;
        for (const auto& name : names)
            text += (text.empty() ? "" : ", ") + std::string(name);
        return text;
    }

    // --- Objects ---------------------------------------------------------------------------------

    // The member, or null when it is missing (or `object` is no object).
    const platform::Json* Member(const platform::Json& object, const std::string& field,
                                 std::string_view name);
    bool Object(const platform::Json& value, const std::string& field);
    // An object with exactly these members: a misspelt name must not silently keep a default.
    // Missing members are reported before unknown ones.
    bool Exactly(const platform::Json& value, const std::string& field,
                 std::initializer_list<std::string_view> members);
    // An object with none but these members; each unknown one fails with `unknownReason`.
    bool OnlyMembers(const platform::Json& value, const std::string& field,
                     std::initializer_list<std::string_view> members, const std::string& unknownReason);
    // The member, when it is an array.
    const platform::Json* Array(const platform::Json& object, const std::string& field,
                                std::string_view name);

    // --- Values ----------------------------------------------------------------------------------

    bool Number(const platform::Json& value, const std::string& field, float& out);
    bool Number(const platform::Json& object, const std::string& field, std::string_view name, float& out);
    bool NotNegative(const platform::Json& object, const std::string& field, std::string_view name,
                     float& out);
    bool NotNegative(const platform::Json& object, const std::string& field, std::string_view name,
                     double& out);
    bool AtLeast(const platform::Json& object, const std::string& field, std::string_view name, float minimum,
                 float& out);
    // `reason` stands for "must be above <minimum>" in a file that words it its own way.
    bool Above(const platform::Json& object, const std::string& field, std::string_view name, float minimum,
               float& out, std::string_view reason = {});
    bool Between(const platform::Json& object, const std::string& field, std::string_view name, float low,
                 float high, float& out);
    // A value already read that must not exceed kLongestWait; Join(field, name) is named.
    bool NotLongerThanAWait(const std::string& field, std::string_view name, float seconds);
    // A number without a fraction, at least `minimum`; 2.0 counts.
    bool WholeAtLeast(const platform::Json& object, const std::string& field, std::string_view name,
                      int minimum, int& out);
    // A number written without a fraction or exponent, from `minimum` to `maximum`; 2.0 does not
    // count.
    bool Integer(const platform::Json& object, const std::string& field, std::string_view name, int minimum,
                 int maximum, int& out);
    bool Bool(const platform::Json& object, const std::string& field, std::string_view name, bool& out);
    bool Text(const platform::Json& object, const std::string& field, std::string_view name,
              std::string& out);
    bool NonEmptyText(const platform::Json& object, const std::string& field, std::string_view name,
                      std::string& out);

    // An array of exactly N numbers.
    template <glm::length_t N, glm::qualifier Q>
    bool Vec(const platform::Json& value, const std::string& field, glm::vec<N, float, Q>& out) {
        glm::vec<N, float, Q> read(0.0f);
        if (!Floats(value, field, &read.x, N)) return false;
        out = read;
        return true;
    }
    template <glm::length_t N, glm::qualifier Q>
    bool Vec(const platform::Json& object, const std::string& field, std::string_view name,
             glm::vec<N, float, Q>& out) {
        const platform::Json* value = Member(object, field, name);
        return value != nullptr && Vec(*value, Join(field, name), out);
    }

private:
    // A number that `fits`, or a failure with `reason`.
    template <class Fits>
    bool NumberThat(const platform::Json& object, const std::string& field, std::string_view name, Fits fits,
                    const std::string& reason, float& out);
    bool Floats(const platform::Json& value, const std::string& field, float* out, std::size_t count);

    std::string file_;
    ContentError& error_;
    double largestNumber_;
    int failures_ = 0;
    std::vector<std::string> reported_;
};

}  // namespace content
