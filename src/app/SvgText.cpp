/*
 * Formats text and numbers for SVG charts and picks their axis steps, each function standing alone
 * without shared state.
 */
#include "app/SvgText.h"

#include <cmath>
#include <cstdio>

namespace app::svg {

std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double NiceStep(double span, int ticks) {
    if (span <= 0.0) return 1.0;
    const double raw = span / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // The smallest candidate not under the raw step wins: span 130 with 5 ticks gives raw 26 and
    // power 10, so 20 is too small and 50 is returned.
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= m * power) return m * power;
    }
    return 10.0 * power;
}

}  // namespace app::svg
