/*
 * Keeps sampled clip channels and blended poses in two hash tables, so that equal requests reuse
 * an earlier result. FindRig turns a controller and rest pose into a small id; FindPose and
 * StorePose use that id with the layer keys, while GetSamples goes by clip address and time. In
 * both tables an int slot array points into an entry vector, whose entries hold offsets into flat
 * data arrays. Entries are only appended, and go all at once in Clear.
 */
#include "engine/animation/PoseCache.h"

#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Beyond this many rigs (rebinding after a ragdoll makes new rest poses) new ones share nothing.
constexpr size_t kMaxRigs = 64;
constexpr size_t kRigTargets = 32;  // bones a rig usually has, at most
// Room for a busy frame's poses and samples, reserved up front so that they do not reallocate as they come.
constexpr size_t kPoseEntries = 1024;
constexpr size_t kSampleEntries = 256;
// A frame that asks for more than this is unusual; start over rather than grow without end.
constexpr size_t kMaxEntries = 1 << 14;

// A float's bits (the page's standard library has no std::bit_cast yet).
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Order counts: the same values mixed in another order give another hash. The right shifts bring
// high bits down, which matters as the tables pick a slot from the low bits alone.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 29);
}

// Keys match by their bits: -0 and 0 are different times here, as they may sample differently.
bool SameBits(const PoseCache::LayerKey& a, const PoseCache::LayerKey& b) {
    // By bits a NaN also equals itself, so a pose stored under one is found again; the defaulted
    // operator== would miss it.
    return a.state == b.state && Bits(a.time) == Bits(b.time) && Bits(a.weight) == Bits(b.weight);
}

uint64_t HashKeys(int rig, std::span<const PoseCache::LayerKey> keys) {
    uint64_t h = Mix(0, static_cast<uint64_t>(rig));
    for (auto& k : keys) {
        h = Mix(h, static_cast<uint32_t>(k.state));
        // Time takes the low half and weight the high: time 1 and weight 0.5 give
        // 0x3f0000003f800000.
        h = Mix(h, Bits(k.time) | static_cast<uint64_t>(Bits(k.weight)) << 32);
    }
    return h;
}

uint64_t HashSample(const AnimationClip* clip, uint32_t timeBits) {
    return Mix(Mix(0, reinterpret_cast<uintptr_t>(clip)), timeBits);
}

}  // namespace

PoseCache::PoseCache() {
    _rigs.reserve(kMaxRigs);
    _rigFound.reserve(kMaxRigs * kRigTargets);
    _rigPositions.reserve(kMaxRigs * kRigTargets);
    _rigRotations.reserve(kMaxRigs * kRigTargets);
    _rigScales.reserve(kMaxRigs * kRigTargets);
    _poseEntries.reserve(kPoseEntries);
    _keys.reserve(kPoseEntries * 2);
    _positions.reserve(kPoseEntries * kRigTargets);
    _rotations.reserve(kPoseEntries * kRigTargets);
    _scales.reserve(kPoseEntries * kRigTargets);
    Grow(_poseSlots, kPoseEntries);
    _sampleEntries.reserve(kSampleEntries);
    _samples.reserve(kSampleEntries * kRigTargets);
    Grow(_sampleSlots, kSampleEntries);
}

// A linear search that compares rest poses byte by byte. All four spans must be rest.found.size()
// long, since one offset and count serve the four arrays.
int PoseCache::FindRig(const std::shared_ptr<const AnimatorController>& controller, const RestPose& rest) {
    const size_t n = rest.found.size();
    auto same = [&](const auto& all, size_t offset, auto part) {
        return std::memcmp(all.data() + offset, part.data(), part.size_bytes()) == 0;
    };
    for (size_t i = 0; i < _rigs.size(); ++i) {
        const Rig& r = _rigs[i];
        if (r.controller == controller && r.count == n && same(_rigFound, r.offset, rest.found) &&
            same(_rigPositions, r.offset, rest.positions) && same(_rigRotations, r.offset, rest.rotations) &&
            same(_rigScales, r.offset, rest.scales))
            return static_cast<int>(i);
    }
    // FindPose then misses and StorePose does nothing; rigs already kept are still found above.
    if (_rigs.size() >= kMaxRigs) return -1;
    _rigs.push_back({controller, _rigFound.size(), n});
    _rigFound.insert(_rigFound.end(), rest.found.begin(), rest.found.end());
    _rigPositions.insert(_rigPositions.end(), rest.positions.begin(), rest.positions.end());
    _rigRotations.insert(_rigRotations.end(), rest.rotations.begin(), rest.rotations.end());
    _rigScales.insert(_rigScales.end(), rest.scales.begin(), rest.scales.end());
    return static_cast<int>(_rigs.size() - 1);
}

void PoseCache::Grow(std::vector<int>& slots, size_t entries) {
    // A power of two, so that callers can use size - 1 as a mask, and at least twice the entries,
    // so that probing meets an empty slot. 1024 entries take 2048 slots; the 1025th leads to 4096.
    size_t size = std::max<size_t>(64, slots.size());
    while (size < entries * 2) size *= 2;
    // Wipes the old slots, so the caller must put its entries back.
    slots.assign(size, -1);
}

const glm::vec4* PoseCache::GetSamples(const AnimationClip& clip, float time) {
    const uint32_t bits = Bits(time);
    const uint64_t hash = HashSample(&clip, bits);
    if (!_sampleSlots.empty()) {
        const size_t mask = _sampleSlots.size() - 1;
        for (size_t s = hash & mask;; s = (s + 1) & mask) {
            const int e = _sampleSlots[s];
            if (e < 0) break;
            const SampleEntry& entry = _sampleEntries[static_cast<size_t>(e)];
            if (entry.clip == &clip && entry.timeBits == bits) return _samples.data() + entry.offset;
        }
    }
    // Comes before the slot and offset are picked, as it resets both; the poses go too.
    if (_sampleEntries.size() >= kMaxEntries) Clear();
    if ((_sampleEntries.size() + 1) * 2 > _sampleSlots.size()) {
        Grow(_sampleSlots, _sampleEntries.size() + 1);
        const size_t mask = _sampleSlots.size() - 1;
        for (size_t i = 0; i < _sampleEntries.size(); ++i) {
            const auto& entry = _sampleEntries[i];
            size_t s = HashSample(entry.clip, entry.timeBits) & mask;
            while (_sampleSlots[s] >= 0) s = (s + 1) & mask;
            _sampleSlots[s] = static_cast<int>(i);
        }
    }
    const size_t mask = _sampleSlots.size() - 1;
    size_t s = hash & mask;
    while (_sampleSlots[s] >= 0) s = (s + 1) & mask;
    _sampleSlots[s] = static_cast<int>(_sampleEntries.size());
    const auto offset = static_cast<uint32_t>(_samples.size());
    _sampleEntries.push_back({&clip, bits, offset});
    for (const auto& ch : clip.channels) _samples.push_back(ch.Sample(time));
    // Taken after the appends, which may move the storage; entries keep offsets for the same
    // reason.
    return _samples.data() + offset;
}

bool PoseCache::FindPose(int rig, std::span<const LayerKey> keys, const PoseView& out) const {
    if (rig < 0 || _poseSlots.empty()) return false;
    const uint64_t hash = HashKeys(rig, keys);
    const size_t mask = _poseSlots.size() - 1;
    // An empty slot ends the search: entries are never removed singly, so no gap can open in a run
    // of probes.
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
        const int e = _poseSlots[s];
        if (e < 0) return false;
        const PoseEntry& entry = _poseEntries[static_cast<size_t>(e)];
        // Equal hashes prove nothing, so the keys are compared as well. A count other than
        // out.count is a miss, which keeps the copies within the caller's arrays.
        if (entry.hash != hash || entry.rig != rig || entry.keyCount != keys.size() || entry.count != out.count)
            continue;
        if (!std::equal(keys.begin(), keys.end(), _keys.begin() + entry.keyOffset,
                        [](const LayerKey& a, const LayerKey& b) { return SameBits(a, b); }))
            continue;
        std::copy_n(_positions.begin() + entry.offset, out.count, out.positions);
        std::copy_n(_rotations.begin() + entry.offset, out.count, out.rotations);
        std::copy_n(_scales.begin() + entry.offset, out.count, out.scales);
        return true;
    }
}

// Does not look for an equal key, so call it after FindPose has missed: a second pose of the same
// key and size would take up room and never be found, as probing meets the older one first.
void PoseCache::StorePose(int rig, std::span<const LayerKey> keys, const PoseView& pose) {
    if (rig < 0) return;
    if (_poseEntries.size() >= kMaxEntries) Clear();
    if ((_poseEntries.size() + 1) * 2 > _poseSlots.size()) {
        Grow(_poseSlots, _poseEntries.size() + 1);
        const size_t mask = _poseSlots.size() - 1;
        for (size_t i = 0; i < _poseEntries.size(); ++i) {
            size_t s = _poseEntries[i].hash & mask;
            while (_poseSlots[s] >= 0) s = (s + 1) & mask;
            _poseSlots[s] = static_cast<int>(i);
        }
    }
    const uint64_t hash = HashKeys(rig, keys);
    const size_t mask = _poseSlots.size() - 1;
    size_t s = hash & mask;
    while (_poseSlots[s] >= 0) s = (s + 1) & mask;
    _poseSlots[s] = static_cast<int>(_poseEntries.size());
    // One offset serves positions, rotations and scales, so the three must grow by the same count;
    // it is read before the appends.
    _poseEntries.push_back({hash, rig, static_cast<uint32_t>(_keys.size()), static_cast<uint32_t>(keys.size()),
                            static_cast<uint32_t>(_positions.size()), static_cast<uint32_t>(pose.count)});
    _keys.insert(_keys.end(), keys.begin(), keys.end());
    _positions.insert(_positions.end(), pose.positions, pose.positions + pose.count);
    _rotations.insert(_rotations.end(), pose.rotations, pose.rotations + pose.count);
    _scales.insert(_scales.end(), pose.scales, pose.scales + pose.count);
}

// Slots and entries must be emptied together, or a slot would index past the entries. Rigs stay,
// so ids already handed out keep their meaning.
void PoseCache::Clear() {
    _sampleEntries.clear();
    _samples.clear();
    std::fill(_sampleSlots.begin(), _sampleSlots.end(), -1);
    _poseEntries.clear();
    _keys.clear();
    _positions.clear();
    _rotations.clear();
    _scales.clear();
    std::fill(_poseSlots.begin(), _poseSlots.end(), -1);
}

}  // namespace engine
