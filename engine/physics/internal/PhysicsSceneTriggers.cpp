#include "engine/physics/internal/PhysicsScene.h"

#include "engine/physics/ITriggerHandler.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics_detail {

// Trigger pairs: a pair is inside when the shapes overlap at the end of a
// step. A pair that did not overlap at either end may still have met on the
// way, so it is swept from the last pose to this one: a thin or fast volume
// then reports its entry (and its exit) even though it passed right through.
void PhysicsScene::TrackTriggers(std::vector<TriggerReport>& reports) {
    UpdateVolumePoses();
    FindNearPairs();
    for (auto [v, index] : AwakeVolumes())
        if (v->isTrigger) TrackTrigger(*v, reports);
    AdvanceVolumePoses();
    SortReports(reports);
}

// Every volume's pose and box now, and the box swept from its last pose to this one.
void PhysicsScene::UpdateVolumePoses() {
    for (auto [volume, index] : AwakeVolumes()) {
        Volume& v = *volume;
        v.index = index;
        bool asleep = v.body && v.body->asleep;
        if (asleep != v.asleep) SetAsleep(v, asleep);
        if (asleep) continue;
        uint64_t version = v.node->GetTransformVersion();
        v.moved = v.fresh || v.shapeChanged || version != v.poseVersion;
        if (v.moved) {
            v.current = VolumePose(v);
            v.poseVersion = version;
            v.shape->getAabb(v.current, v.currentMin, v.currentMax);
            if (v.query) v.query->setWorldTransform(v.current);
        }
        if (v.fresh) {
            v.previous = v.current;
            v.previousMin = v.currentMin;
            v.previousMax = v.currentMax;
        }
        v.sweptMin = v.previousMin;
        v.sweptMax = v.previousMax;
        v.sweptMin.setMin(v.currentMin);
        v.sweptMax.setMax(v.currentMax);
    }
}

// Falling asleep is like being switched off: no exits; waking, it enters
// what it overlaps then, without a sweep from where it fell asleep.
void PhysicsScene::SetAsleep(Volume& v, bool asleep) {
    v.asleep = asleep;
    v.fresh = true;
    _byZStale = true;
    _awakeStale = true;
    for (auto& touch : v.inside)
        std::erase_if(touch.other->inside, [&v](const Volume::Touch& x) { return x.other == &v; });
    v.inside.clear();
}

// One trigger's pairs: those whose swept boxes meet its own, then those it
// had inside that no longer come near.
void PhysicsScene::TrackTrigger(Volume& t, std::vector<TriggerReport>& reports) {
    uint64_t mark = ++_lastMark;
    for (size_t n = 0; n < t.inside.size(); ++n) {
        t.inside[n].other->mark = mark;
        t.inside[n].other->markIndex = n;
    }
    bool left = false;
    for (Volume* o : t.near)
        if (TestPair(t, *o, true, mark, reports)) left = true;
    // Those inside whose swept boxes no longer meet this one's.
    for (size_t n = 0, count = t.inside.size(); n < count; ++n) {
        Volume* o = t.inside[n].other;
        if (!o || o->seen == mark || (o->isTrigger && o->index < t.index) || (!t.moved && !o->moved)) continue;
        if (TestPair(t, *o, false, mark, reports)) left = true;
    }
    if (left) std::erase_if(t.inside, [](const Volume::Touch& x) { return !x.other; });
}

// A pair is tested when their swept boxes meet (`near`), or when it was inside.
// True when it has just left: its touch in `t.inside` is then cleared, for the
// caller to drop, as positions in that list must hold until then.
bool PhysicsScene::TestPair(Volume& t, Volume& o, bool near, uint64_t mark, std::vector<TriggerReport>& reports) {
    o.seen = mark;
    Volume::Touch* touch = o.mark == mark ? &t.inside[o.markIndex] : nullptr;
    if (!near && !touch) return false;
    btTransform relative = t.current.inverseTimes(o.current);
    // Within a millimetre of where they were when last found overlapping:
    // still overlapping. (Props that scroll with their course stay put.)
    if (touch && !t.shapeChanged && !o.shapeChanged &&
        (relative.getOrigin() - touch->relative.getOrigin()).length2() < 1e-6f &&
        std::abs(relative.getRotation().dot(touch->relative.getRotation())) > 1 - 1e-7f)
        return false;
    bool now = near && AabbOverlap(t.currentMin, t.currentMax, o.currentMin, o.currentMax) &&
               Overlaps(*t.shape, t.current, *o.shape, o.current);
    if (now && touch) {
        touch->relative = relative;
    } else if (now) {
        t.inside.push_back({&o, relative});
        o.inside.push_back({&t, relative.inverse()});
        AddReports(reports, t, o, true);
    } else if (touch) {
        touch->other = nullptr;
        std::erase_if(o.inside, [&t](const Volume::Touch& x) { return x.other == &t; });
        AddReports(reports, t, o, false);
        return true;
    } else if (!t.fresh && !o.fresh &&
               TouchWhileMoving(*t.shape, t.previous, t.current, *o.shape, o.previous, o.current)) {
        AddReports(reports, t, o, true);
        AddReports(reports, t, o, false);
    }
    return false;
}

// What each trigger of the pair hears.
void PhysicsScene::AddReports(std::vector<TriggerReport>& reports, Volume& a, Volume& b, bool enter) {
    uint64_t sa = a.collider->_serial, sb = b.collider->_serial;
    if (a.isTrigger) reports.push_back({a.ref, b.ref, sa, sb, enter});
    if (b.isTrigger) reports.push_back({b.ref, a.ref, sb, sa, enter});
}

// This step's end is where the next one sweeps from.
void PhysicsScene::AdvanceVolumePoses() {
    for (auto [volume, index] : AwakeVolumes()) {
        Volume& v = *volume;
        if (v.asleep) continue;
        v.previous = v.current;
        v.previousMin = v.currentMin;
        v.previousMax = v.currentMax;
        v.fresh = false;
        v.shapeChanged = false;
    }
}

// By trigger, then by the other volume, in registration order; an entry before an exit.
// An insertion sort: stable like std::stable_sort, without its buffer, and a step has few.
void PhysicsScene::SortReports(std::vector<TriggerReport>& reports) {
    auto before = [](const TriggerReport& x, const TriggerReport& y) {
        if (x.triggerSerial != y.triggerSerial) return x.triggerSerial < y.triggerSerial;
        if (x.otherSerial != y.otherSerial) return x.otherSerial < y.otherSerial;
        return x.enter && !y.enter;
    };
    for (size_t i = 1; i < reports.size(); ++i) {
        auto at =
            std::upper_bound(reports.begin(), reports.begin() + static_cast<std::ptrdiff_t>(i), reports[i], before);
        std::rotate(at, reports.begin() + static_cast<std::ptrdiff_t>(i),
                    reports.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
}

// The pairs of a trigger and another volume, on different nodes and one of
// them moved, whose swept boxes meet: a sweep along z, where the course runs,
// that opens each volume at its low z and tests it against the open ones it
// can pair with (a trigger against all, a solid against the triggers only).
void PhysicsScene::FindNearPairs() {
    if (_byZStale) {
        _byZ.clear();
        for (auto [v, index] : AwakeVolumes())
            if (!v->asleep) _byZ.push_back(v);
        _byZStale = false;
    }
    // A broken pose meets nothing; first, so that it keeps the rest in order.
    auto low = [](const Volume* v) {
        btScalar z = v->sweptMin.z();
        return std::isnan(z) ? -std::numeric_limits<btScalar>::infinity() : z;
    };
    // Nearly sorted from the last step: an insertion sort is about one pass.
    for (size_t i = 1; i < _byZ.size(); ++i) {
        Volume* v = _byZ[i];
        size_t j = i;
        for (; j > 0 && low(_byZ[j - 1]) > low(v); --j) _byZ[j] = _byZ[j - 1];
        _byZ[j] = v;
    }
    for (auto [v, index] : AwakeVolumes())
        if (v->isTrigger) v->near.clear();
    _openAll.clear();
    _openTriggers.clear();
    auto pair = [](Volume& a, Volume& b) {
        if (a.node == b.node || (!a.moved && !b.moved)) return;
        if (!AabbOverlap(a.sweptMin, a.sweptMax, b.sweptMin, b.sweptMax)) return;
        bool aTests = a.isTrigger && (!b.isTrigger || a.index < b.index);
        if (aTests)
            a.near.push_back(&b);
        else
            b.near.push_back(&a);
    };
    auto sweep = [](std::vector<Volume*>& open, Volume& v, auto&& f) {
        const btScalar from = v.sweptMin.z();  // a broken pose (NaN) closes nothing
        size_t kept = 0;
        for (size_t k = 0; k < open.size(); ++k) {
            Volume* o = open[k];
            if (o->sweptMax.z() < from) continue;  // closed for good: the rest start later
            open[kept++] = o;
            f(*o);
        }
        open.resize(kept);
    };
    for (Volume* v : _byZ) {
        if (v->isTrigger)
            sweep(_openAll, *v, [&](Volume& o) { pair(*v, o); });
        else
            sweep(_openTriggers, *v, [&](Volume& o) { pair(*v, o); });
        _openAll.push_back(v);
        if (v->isTrigger) _openTriggers.push_back(v);
    }
    // Tested in registration order, as before the sweep.
    for (auto [v, index] : AwakeVolumes())
        if (v->isTrigger)
            std::sort(v->near.begin(), v->near.end(),
                      [](const Volume* a, const Volume* b) { return a->index < b->index; });
}

// Handlers may destroy or disable anything: every report and every handler
// is looked up again through its handle before it is called.
void PhysicsScene::Deliver(const std::vector<TriggerReport>& reports) {
    auto live = [](const TriggerReport& r) {
        Collider* t = r.trigger.Get();
        Collider* o = r.other.Get();
        return t && o && t->IsActiveAndEnabled() && o->IsActiveAndEnabled();
    };
    // Lent out like the reports, for a handler that steps again.
    std::vector<Ref<Component>> handlers = std::move(_spareHandlers);
    for (const TriggerReport& r : reports) {
        if (!live(r)) continue;
        handlers.clear();
        for (auto& c : r.trigger->GetNode().GetAllComponents())
            if (ComponentCast<ITriggerHandler>(c.get())) handlers.emplace_back(c.get());
        for (auto& h : handlers) {
            if (!live(r)) break;
            Component* c = h.Get();
            if (!c || !c->IsActiveAndEnabled()) continue;
            auto* handler = ComponentCast<ITriggerHandler>(c);
            if (r.enter)
                handler->OnTriggerEnter(*r.other.Get());
            else
                handler->OnTriggerExit(*r.other.Get());
        }
    }
    handlers.clear();
    _spareHandlers = std::move(handlers);
}

}  // namespace engine::physics_detail
