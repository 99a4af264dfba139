/*
 * Checks numbers from content JSON against a range and words the error when one fails. A
 * NumberRule carries both the bounds and the phrase that names them. ReadDouble applies it and
 * throws ContentError, and ReadNumber narrows the accepted value to float.
 */
#include "engine/content/NumberField.h"

#include "engine/content/ContentError.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace engine {

std::string DescribeJson(const nlohmann::json& v);

std::string FormatBound(double b) {
    // to_string writes six decimals, so 0.5 comes as 0.500000 and is cut to 0.5. In 1000.000000
    // the cut stops at the point, which then goes too, leaving 1000.
    std::string s = std::to_string(b);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

NumberRule NumberRule::Between(double lo, double hi, std::string what) {
    return {lo, hi, false,
            what.empty() ? "a number from " + FormatBound(lo) + " to " + FormatBound(hi) : std::move(what)};
}

NumberRule NumberRule::AtLeast(double lo, std::string what) {
    NumberRule r;
    r.lo = lo;
    r.what = what.empty() ? "a number at least " + FormatBound(lo) : std::move(what);
    return r;
}

NumberRule NumberRule::Above(double lo, std::string what) {
    // The wording is settled before the call, since AtLeast would fill an empty one with "at
    // least".
    NumberRule r = AtLeast(lo, what.empty() ? "a number above " + FormatBound(lo) : std::move(what));
    r.above = true;
    return r;
}

NumberRule NumberRule::Extent() {
    return Between(-kMaxCourseExtent, kMaxCourseExtent, "a number from -1000 to 1000 (metres of the course)");
}

NumberRule NumberRule::Unit() { return Between(0, 1); }

double ReadDouble(const nlohmann::json& v, const std::string& file, const std::string& where, const NumberRule& rule) {
    if (!v.is_number()) throw ContentError(file, where, "expected a number, found " + DescribeJson(v));
    const double d = v.get<double>();
    // 1e39 is a finite double but stops here. The default rule has these same limits, so its empty
    // `what` is never printed below.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw ContentError(file, where, "expected a number within the range of a float, found " + DescribeJson(v));
    if (!(rule.above ? d > rule.lo : d >= rule.lo) || !(d <= rule.hi))
        throw ContentError(file, where, "expected " + rule.what + ", found " + DescribeJson(v));
    return d;
}

float ReadNumber(const nlohmann::json& v, const std::string& file, const std::string& where, const NumberRule& rule) {
    return static_cast<float>(ReadDouble(v, file, where, rule));
}

}  // namespace engine
