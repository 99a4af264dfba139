#pragma once
// The one reading of a number from content, for the registry's field codecs and
// for the loaders that read their own files (materials, controllers, ragdolls,
// timelines, recordings): one rule, so a number no loader can use is refused by all.
#include <nlohmann/json_fwd.hpp>

#include <limits>
#include <string>

namespace engine {

// Places and sizes of the world, in metres: a collider at 1e26 fits in a float,
// but the runner would never meet it and the stage never end.
inline constexpr float kMaxCourseExtent = 1000;

// The bounds a number must keep, and how an error names them ("a number from 0 to 1").
struct NumberRule {
    double lo = -std::numeric_limits<float>::max();
    double hi = std::numeric_limits<float>::max();
    bool above = false;  // lo itself is refused
    std::string what;    // empty: any number a float holds

    static NumberRule Between(double lo, double hi, std::string what = "");
    static NumberRule AtLeast(double lo, std::string what = "");
    static NumberRule Above(double lo, std::string what = "");
    // Places and sizes of the world, in metres of the course.
    static NumberRule Extent();
    // A colour channel or a weight.
    static NumberRule Unit();
};

// A number from JSON: finite, within a float and within `rule`; anything else
// throws ContentError(file, where, ...).
float ReadNumber(const nlohmann::json& v, const std::string& file, const std::string& where,
                 const NumberRule& rule = {});
// The same for times that need a double's precision.
double ReadDouble(const nlohmann::json& v, const std::string& file, const std::string& where,
                  const NumberRule& rule = {});

// How a bound reads in an error: 0.5, 1000, -2.
std::string FormatBound(double b);

}  // namespace engine
