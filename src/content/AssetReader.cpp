/*
 * Checks the members of parsed JSON one by one and copies the good values out, sending each
 * problem through Fail into the shared ContentError. The typed reads build on each other: Member
 * finds the value, Number checks it as a double and narrows it, and NumberThat adds a bound for
 * the named range checks. Fail keeps the list of reported fields, which is why reads of an outer
 * field should come before reads of what it holds. Outputs are written after the last check has
 * passed, except in Floats, which fills its array as it goes.
 */
#include "content/AssetReader.h"

#include <algorithm>
#include <cmath>

namespace content {

using platform::Json;

namespace {
// 1000000, not 1e+06: the designer reads the bound as it would type it.
std::string WholeNumberText(double value) {
    // The cast drops any fraction. An infinite limit never gets here, since no finite number
    // exceeds it.
    return std::to_string(static_cast<long long>(value));
}
}  // namespace

AssetReader::AssetReader(std::string_view file, ContentError& error, double largestNumber)
    : file_(file), error_(error), largestNumber_(largestNumber) {}

// Counts the failure before looking for an earlier report, so a dropped problem still makes Ok()
// false.
bool AssetReader::Fail(const std::string& field, const std::string& reason) {
    ++failures_;
    if (Reported(field)) return false;
    reported_.push_back(field);
    error_.Add(file_, field, reason);
    return false;
}

// The match runs from outer to inner only: a reported "bag" covers "bag.space" and "bag[0]", but a
// reported "bag.space" does not cover "bag".
bool AssetReader::Reported(const std::string& field) const {
    return std::any_of(reported_.begin(), reported_.end(), [&](const std::string& earlier) {
        if (earlier.empty()) return true;  // the whole file
        if (field.compare(0, earlier.size(), earlier) != 0) return false;
        // The character after the shared prefix must end the name or open a member or index;
        // without this test "bag" would also hide "baggage".
        return field.size() == earlier.size() || field[earlier.size()] == '.' || field[earlier.size()] == '[';
    });
}

std::string AssetReader::Join(const std::string& field, std::string_view member) {
    return field.empty() ? std::string(member) : field + "." + std::string(member);
}

std::string AssetReader::Index(const std::string& field, std::size_t index) {
    return field + "[" + std::to_string(index) + "]";
}

// to_string writes six decimals, so there is always a point to stop the trimming: 0.5 goes from
// "0.500000" to "0.5", and 180 from "180.000000" to "180." and then "180". The zero of 180 itself
// is never reached.
std::string AssetReader::Format(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// --- Objects -------------------------------------------------------------------------------------

const Json* AssetReader::Member(const Json& object, const std::string& field, std::string_view name) {
    // Finds nothing in a value that is no object.
    const auto it = object.find(name);
    if (it == object.end()) {
        Fail(Join(field, name), "missing");
        return nullptr;
    }
    // Points into `object`, so it may be used only while that value lives unchanged.
    return &*it;
}

bool AssetReader::Object(const Json& value, const std::string& field) {
    return value.is_object() || Fail(field, "must be an object");
}

bool AssetReader::Exactly(const Json& value, const std::string& field,
                          std::initializer_list<std::string_view> members) {
    if (!Object(value, field)) return false;
    bool complete = true;
    for (const std::string_view member : members) {
        if (!value.contains(member)) complete = Fail(Join(field, member), "missing");
    }
    // OnlyMembers stands left of && so that it runs even when members are missing; swapped, the
    // unknown names would go unreported in that case.
    return OnlyMembers(value, field, members, "unknown field") && complete;
}

bool AssetReader::OnlyMembers(const Json& value, const std::string& field,
                              std::initializer_list<std::string_view> members,
                              const std::string& unknownReason) {
    if (!Object(value, field)) return false;
    bool known = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (std::find(members.begin(), members.end(), it.key()) == members.end()) {
            // The loop goes on after a failure, so each unknown member gets its own report.
            known = Fail(Join(field, it.key()), unknownReason);
        }
    }
    return known;
}

const Json* AssetReader::Array(const Json& object, const std::string& field, std::string_view name) {
    const Json* value = Member(object, field, name);
    // Member has already reported the missing field.
    if (value == nullptr) return nullptr;
    if (!value->is_array()) {
        Fail(Join(field, name), "must be an array");
        return nullptr;
    }
    return value;
}

// --- Values --------------------------------------------------------------------------------------

bool AssetReader::Number(const Json& value, const std::string& field, float& out) {
    if (!value.is_number()) return Fail(field, "must be a number");
    // Read as a double so that the limits are tested before narrowing: 1e39 is a finite double but
    // too large for a float, and converting it first would be undefined.
    const double read = value.get<double>();
    if (!std::isfinite(read)) return Fail(field, "must be a finite number");
    if (std::abs(read) > std::numeric_limits<float>::max()) return Fail(field, "is beyond what a float holds");
    // The limit itself passes: with 1e6, 1000000 is accepted and 1000001 is refused.
    if (std::abs(read) > largestNumber_) {
        return Fail(field, "must lie between -" + WholeNumberText(largestNumber_) + " and " +
                               WholeNumberText(largestNumber_));
    }
    out = static_cast<float>(read);
    return true;
}

bool AssetReader::Number(const Json& object, const std::string& field, std::string_view name, float& out) {
    const Json* value = Member(object, field, name);
    return value != nullptr && Number(*value, Join(field, name), out);
}

// Reads into a local first, so a number that is valid but does not fit leaves `out` untouched. The
// definition can stay here because the template is private and its callers are in this file.
template <class Fits>
bool AssetReader::NumberThat(const Json& object, const std::string& field, std::string_view name, Fits fits,
                             const std::string& reason, float& out) {
    float read = 0.0f;
    if (!Number(object, field, name, read)) return false;
    if (!fits(read)) return Fail(Join(field, name), reason);
    out = read;
    return true;
}

bool AssetReader::NotNegative(const Json& object, const std::string& field, std::string_view name,
                              float& out) {
    return NumberThat(
        object, field, name, [](float read) { return read >= 0.0f; }, "must not be negative", out);
}

// The float local picks the float overload, which does the check; the double therefore receives a
// value already rounded to float precision.
bool AssetReader::NotNegative(const Json& object, const std::string& field, std::string_view name,
                              double& out) {
    float read = 0.0f;
    if (!NotNegative(object, field, name, read)) return false;
    out = read;
    return true;
}

// The bound itself passes, unlike in Above, where a minimum of 0 refuses 0.
bool AssetReader::AtLeast(const Json& object, const std::string& field, std::string_view name, float minimum,
                          float& out) {
    return NumberThat(
        object, field, name, [minimum](float read) { return read >= minimum; },
        "must be at least " + Format(minimum), out);
}

bool AssetReader::Above(const Json& object, const std::string& field, std::string_view name, float minimum,
                        float& out, std::string_view reason) {
    return NumberThat(
        object, field, name, [minimum](float read) { return read > minimum; },
        reason.empty() ? "must be above " + Format(minimum) : std::string(reason), out);
}

bool AssetReader::Between(const Json& object, const std::string& field, std::string_view name, float low,
                          float high, float& out) {
    return NumberThat(
        object, field, name, [low, high](float read) { return read >= low && read <= high; },
        "must be between " + Format(low) + " and " + Format(high), out);
}

// Makes no read of its own, so call it once the read of `seconds` has succeeded. Exactly 3600
// passes.
bool AssetReader::NotLongerThanAWait(const std::string& field, std::string_view name, float seconds) {
    if (seconds <= kLongestWait) return true;
    return Fail(Join(field, name), "must be at most " + Format(kLongestWait) + " seconds");
}

bool AssetReader::WholeAtLeast(const Json& object, const std::string& field, std::string_view name,
                               int minimum, int& out) {
    float read = 0.0f;
    if (!Number(object, field, name, read)) return false;
    // 2.5 fails because its floor is 2; 2.0 equals its floor and goes on to the minimum.
    if (read != std::floor(read) || read < static_cast<float>(minimum)) {
        return Fail(Join(field, name), "must be a whole number ≥ " + std::to_string(minimum));
    }
    // 2^31 and beyond do not fit an int.
    if (read >= 2147483648.0f) return Fail(Join(field, name), "is too large");
    out = static_cast<int>(read);
    return true;
}

bool AssetReader::Integer(const Json& object, const std::string& field, std::string_view name, int minimum,
                          int maximum, int& out) {
    const Json* value = Member(object, field, name);
    if (value == nullptr) return false;
    if (!value->is_number_integer()) return Fail(Join(field, name), "must be a whole number");
    // Taken as a long long, not through Number's float, so whole numbers above 16777216 stay exact
    // and the range is tested before narrowing to int.
    const auto read = value->get<long long>();
    // Both ends are allowed: from 1 to 400, 400 passes and 401 fails.
    if (read < minimum || read > maximum) {
        return Fail(Join(field, name),
                    "must be from " + std::to_string(minimum) + " to " + std::to_string(maximum));
    }
    out = static_cast<int>(read);
    return true;
}

bool AssetReader::Bool(const Json& object, const std::string& field, std::string_view name, bool& out) {
    const Json* value = Member(object, field, name);
    if (value == nullptr) return false;
    // No conversion is made: 0, 1 and "true" are refused.
    if (!value->is_boolean()) return Fail(Join(field, name), "must be true or false");
    out = value->get<bool>();
    return true;
}

// An empty string is accepted here; NonEmptyText refuses it.
bool AssetReader::Text(const Json& object, const std::string& field, std::string_view name,
                       std::string& out) {
    const Json* value = Member(object, field, name);
    if (value == nullptr) return false;
    if (!value->is_string()) return Fail(Join(field, name), "must be a string");
    out = value->get<std::string>();
    return true;
}

bool AssetReader::NonEmptyText(const Json& object, const std::string& field, std::string_view name,
                               std::string& out) {
    const Json* value = Member(object, field, name);
    if (value == nullptr) return false;
    // The type test must come first, since get_ref needs a value that really holds a string.
    if (!value->is_string() || value->get_ref<const std::string&>().empty()) {
        return Fail(Join(field, name), "must be a non-empty string");
    }
    out = value->get<std::string>();
    return true;
}

// Stops at the first bad element: [1, "a", 3] read as "position" reports "position[1]" with 1
// already written to out[0]. Vec passes a temporary for this reason and copies it only on success.
bool AssetReader::Floats(const Json& value, const std::string& field, float* out, std::size_t count) {
    // The size must match exactly, which also keeps the loop inside both the JSON array and `out`.
    if (!value.is_array() || value.size() != count) {
        return Fail(field, "must be an array of " + std::to_string(count) + " numbers");
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!Number(value[i], Index(field, i), out[i])) return false;
    }
    return true;
}

}  // namespace content
