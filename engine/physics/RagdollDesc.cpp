/*
 * Turns the JSON text of a ragdoll into a checked RagdollDesc, or throws a ContentError at the
 * first mistake. Parse reads the bodies before the joints, because a joint may name only bodies
 * already in the description. Reader does the checking; each of its functions is handed the place
 * of its value, a path such as /bodies/2/size/0 that grows on the way down, and puts it in the
 * error. Once all is read, Parse makes sure that the joints hold every body together.
 */
#include "engine/physics/RagdollDesc.h"

#include "engine/content/ContentError.h"
#include "engine/content/JsonText.h"
#include "engine/content/NumberField.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <vector>

namespace engine {

namespace {

using nlohmann::json;

// Reads one ragdoll file, blaming the place of every mistake.
class Reader {
public:
    explicit Reader(std::string file) : _file(std::move(file)) {}

    // Never returns, so the code after a failed check can rely on what was checked.
    [[noreturn]] void Fail(const std::string& where, const std::string& expected) const {
        throw ContentError(_file, where, expected);
    }

    // Call it before reading members: it makes sure that v is an object. It also refuses any key
    // outside the list, so that a misspelt optional field, say "centre", is reported instead of
    // quietly leaving the default.
    void Object(const json& v, const std::string& where, const char* what,
                std::initializer_list<const char*> keys) const {
        if (!v.is_object()) Fail(where, std::string("expected ") + what + ", found " + v.dump());
        for (auto& [key, value] : v.items()) {
            bool known = false;
            for (const char* k : keys) known = known || key == k;
            if (!known)
                Fail(where + "/" + key, "unknown field " + Quote(key) +
                                            DidYouMean(key, std::vector<std::string>(keys.begin(), keys.end())));
        }
    }

    const json& Member(const json& object, const std::string& where, const char* key) const {
        // The test has to come first: operator[] on a const json object requires that the key
        // exists.
        if (!object.contains(key)) Fail(where, std::string("expected \"") + key + "\"");
        return object[key];
    }

    float Number(const json& v, const std::string& where, const NumberRule& rule = {}) const {
        return ReadNumber(v, _file, where, rule);
    }

    // Sizes and masses: above 0 and within the course.
    float Positive(const json& v, const std::string& where) const {
        return Number(v, where, {0, kMaxCourseExtent, true, "a number above 0 and at most 1000"});
    }

    // An empty name counts as a mistake too, since names are what bodies and bones are found by.
    std::string Name(const json& v, const std::string& where) const {
        if (!v.is_string() || v.get<std::string>().empty()) Fail(where, "expected a name, found " + v.dump());
        return v.get<std::string>();
    }

    glm::vec3 Vector(const json& v, const std::string& where) const {
        if (!v.is_array() || v.size() != 3) Fail(where, "expected [x, y, z], found " + v.dump());
        const auto m = NumberRule::Extent();
        // Each component gets its own place, so a bad y in the first body's size is reported at
        // /bodies/0/size/1.
        return {Number(v[0], where + "/0", m), Number(v[1], where + "/1", m), Number(v[2], where + "/2", m)};
    }

    // The shape decides which further members are required: size for a box, radius for a sphere,
    // radius and height for a capsule. The key list covers all three shapes together.
    RagdollBodyDesc Body(const json& v, const std::string& where) const {
        Object(v, where, "a body", {"name", "bone", "shape", "size", "radius", "height", "axis", "center", "mass"});
        RagdollBodyDesc b;
        b.name = Name(Member(v, where, "name"), where + "/name");
        b.bone = Name(Member(v, where, "bone"), where + "/bone");
        std::string shape = Name(Member(v, where, "shape"), where + "/shape");
        if (shape == "box") {
            b.shape.kind = ColliderShape::Kind::Box;
            b.shape.size = Vector(Member(v, where, "size"), where + "/size");
            // Vector also reads centres and axes, where 0 and below are fine, so extents are
            // checked here.
            if (!(b.shape.size.x > 0 && b.shape.size.y > 0 && b.shape.size.z > 0))
                Fail(where + "/size", "expected extents above 0");
        } else if (shape == "sphere") {
            b.shape.kind = ColliderShape::Kind::Sphere;
            b.shape.radius = Positive(Member(v, where, "radius"), where + "/radius");
        } else if (shape == "capsule") {
            b.shape.kind = ColliderShape::Kind::Capsule;
            b.shape.radius = Positive(Member(v, where, "radius"), where + "/radius");
            const json& h = Member(v, where, "height");
            float between = Number(h, where + "/height");
            if (between < 0) Fail(where + "/height", "expected a height of 0 or more, found " + h.dump());
            // The file gives the length between the cap centres, while ColliderShape wants it end
            // to end: a height of 0.3 with radius 0.1 becomes 0.5. A height of 0 is allowed and
            // leaves just the two caps, a ball.
            b.shape.height = between + 2 * b.shape.radius;
            std::string axis = v.contains("axis") && v["axis"].is_string() ? v["axis"].get<std::string>() : "y";
            if (axis == "x")
                b.shape.direction = Axis::X;
            else if (axis == "y")
                b.shape.direction = Axis::Y;
            else if (axis == "z")
                b.shape.direction = Axis::Z;
            else
                Fail(where + "/axis", "expected \"x\", \"y\" or \"z\", found " + v["axis"].dump());
        } else {
            Fail(where + "/shape", "expected \"box\", \"capsule\" or \"sphere\", found \"" + shape + "\"");
        }
        // Centre and mass may be left out and then keep the defaults of RagdollBodyDesc.
        if (v.contains("center")) b.center = Vector(v["center"], where + "/center");
        if (v.contains("mass")) b.mass = Positive(v["mass"], where + "/mass");
        return b;
    }

    // Needs desc with all its bodies read, since both ends are looked up there. A cone requires
    // swing and twist, a hinge requires axis, low and high.
    RagdollJointDesc Joint(const json& v, const std::string& where, const RagdollDesc& desc) const {
        Object(v, where, "a joint", {"parent", "child", "anchor", "type", "swing", "twist", "axis", "low", "high"});
        RagdollJointDesc j;
        j.parent = Name(Member(v, where, "parent"), where + "/parent");
        j.child = Name(Member(v, where, "child"), where + "/child");
        // Builds the hint for a mistyped body name from the names that do exist.
        auto nearest = [&](const std::string& name) {
            std::vector<std::string> bodies;
            for (auto& b : desc.bodies) bodies.push_back(b.name);
            return DidYouMean(name, bodies);
        };
        if (!desc.FindBody(j.parent))
            Fail(where + "/parent", "expected the name of a body, found " + Quote(j.parent) + nearest(j.parent));
        if (!desc.FindBody(j.child))
            Fail(where + "/child", "expected the name of a body, found " + Quote(j.child) + nearest(j.child));
        if (j.parent == j.child) Fail(where + "/child", "expected another body than the parent");
        if (v.contains("anchor")) j.anchor = Vector(v["anchor"], where + "/anchor");
        std::string type = Name(Member(v, where, "type"), where + "/type");
        if (type == "cone") {
            j.type = RagdollJointDesc::Type::Cone;
            j.swing = Number(Member(v, where, "swing"), where + "/swing");
            j.twist = Number(Member(v, where, "twist"), where + "/twist");
            if (j.swing < 0 || j.swing > 170) Fail(where + "/swing", "expected 0 to 170 degrees");
            if (j.twist < 0 || j.twist > 170) Fail(where + "/twist", "expected 0 to 170 degrees");
        } else if (type == "hinge") {
            j.type = RagdollJointDesc::Type::Hinge;
            j.axis = Vector(Member(v, where, "axis"), where + "/axis");
            // The axis may have any length because Ragdoll normalizes it when it adds the joint. A
            // vector of almost no length has no direction to normalize.
            if (glm::length(j.axis) < 1e-6f) Fail(where + "/axis", "expected a direction, found [0, 0, 0]");
            j.low = Number(Member(v, where, "low"), where + "/low");
            j.high = Number(Member(v, where, "high"), where + "/high");
            if (j.low > j.high) Fail(where + "/low", "expected low no greater than high");
            // With low known to be no greater than high, these two tests bound both limits.
            if (j.low < -180 || j.high > 180) Fail(where, "expected limits within -180..180 degrees");
        } else {
            Fail(where + "/type", "expected \"cone\" or \"hinge\", found \"" + type + "\"");
        }
        return j;
    }

private:
    std::string _file;
};

}  // namespace

// The pointer leads into the bodies vector, so it holds only until that vector changes. Names are
// unique after Parse, so the first match is the only one.
const RagdollBodyDesc* RagdollDesc::FindBody(const std::string& name) const {
    for (auto& b : bodies)
        if (b.name == name) return &b;
    return nullptr;
}

RagdollDesc RagdollDesc::Parse(const std::string& text, const std::string& file) {
    json root = ParseJsonText(text, file);
    Reader r(file);
    r.Object(root, "/", "a ragdoll object", {"model", "drag", "angularDrag", "bodies", "joints"});
    RagdollDesc desc;
    if (root.contains("model")) desc.model = r.Name(root["model"], "/model");
    if (root.contains("drag")) desc.drag = r.Number(root["drag"], "/drag");
    if (root.contains("angularDrag")) desc.angularDrag = r.Number(root["angularDrag"], "/angularDrag");
    const json& bodies = r.Member(root, "/", "bodies");
    // At least one body is required, which the check of the joints below relies on when it starts
    // from body 0.
    if (!bodies.is_array() || bodies.empty()) r.Fail("/bodies", "expected an array of bodies");
    for (size_t i = 0; i < bodies.size(); ++i) {
        std::string where = "/bodies/" + std::to_string(i);
        RagdollBodyDesc body = r.Body(bodies[i], where);
        // Compared before the body is added, so it only meets earlier ones. A repeated name would
        // leave joints unclear about which body they mean.
        if (desc.FindBody(body.name)) r.Fail(where + "/name", "expected a new name, found \"" + body.name + "\" again");
        for (auto& other : desc.bodies)
            if (other.bone == body.bone)
                r.Fail(where + "/bone", "expected one body per bone, found \"" + body.bone + "\" again");
        desc.bodies.push_back(std::move(body));
    }
    // Bodies no joint holds fall apart: more than one needs joints that hold them all together.
    if (desc.bodies.size() > 1 && !root.contains("joints"))
        r.Fail("/", "expected \"joints\" between the " + std::to_string(desc.bodies.size()) + " bodies");
    if (root.contains("joints")) {
        const json& joints = root["joints"];
        if (!joints.is_array()) r.Fail("/joints", "expected an array of joints");
        for (size_t i = 0; i < joints.size(); ++i)
            desc.joints.push_back(r.Joint(joints[i], "/joints/" + std::to_string(i), desc));
        // Marks the bodies that joints connect to the first one, directly or through others.
        // Joints may come in any order and may form loops; only a body left unconnected is a
        // mistake.
        std::vector<bool> joined(desc.bodies.size(), false);
        joined[0] = true;
        // The body's position in the vector, by pointer difference. FindBody cannot return null
        // here, as Joint has refused unknown names.
        auto index = [&](const std::string& name) { return desc.FindBody(name) - desc.bodies.data(); };
        // Repeats until a pass adds nothing. With bodies A, B, C and joints B-C, then A-B, the
        // first pass skips B-C and marks B, the second marks C, and the third changes nothing and
        // ends the loop.
        for (bool grew = true; grew;) {
            grew = false;
            for (auto& j : desc.joints) {
                auto a = index(j.parent), b = index(j.child);
                // Acts only when exactly one end is marked. Each further pass thus needs a newly
                // marked body, so the loop must end.
                if (joined[a] != joined[b]) joined[a] = joined[b] = grew = true;
            }
        }
        // Reports the first unconnected body in file order.
        for (size_t i = 0; i < joined.size(); ++i)
            if (!joined[i])
                r.Fail("/joints", "expected joints that hold every body to \"" + desc.bodies[0].name + "\", found \"" +
                                      desc.bodies[i].name + "\" held by none");
    }
    return desc;
}

}  // namespace engine
