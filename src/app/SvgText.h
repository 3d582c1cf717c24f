#pragma once

#include <string>
#include <string_view>

namespace app::svg {

// The small pieces every chart the app draws needs: text safe inside SVG and HTML, numbers with
// a fixed count of decimals, and axis steps a reader can count in.

// `&`, `<`, `>` and `"` as entities.
std::string Escaped(std::string_view text);
// The value with `decimals` digits after the point ("12.5").
std::string Number(double value, int decimals = 1);
// A tick step of 1, 2 or 5 times a power of ten giving about `ticks` ticks over `span`.
double NiceStep(double span, int ticks);

}  // namespace app::svg
