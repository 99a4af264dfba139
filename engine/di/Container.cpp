/*
 * The builder gathers entries and the types they answer to, then Build moves them into a container
 * and creates everything at once. Creating an entry may resolve others, which are then created
 * first, so the creation order runs from dependencies to dependents. Start-up follows that order
 * and teardown reverses it.
 */
#include "engine/di/Container.h"

namespace engine::di {

size_t ContainerBuilder::AddEntry(Container::Entry e, std::type_index self, void* (*cast)(void*)) {
    _entries.push_back(std::move(e));
    size_t idx = _entries.size() - 1;
    // Aliases hold an index, since a pointer would dangle when the vector grows.
    _aliases.emplace_back(self, Container::Alias{idx, cast});
    return idx;
}

std::vector<std::string> ContainerBuilder::GetRegistrationNames() const {
    std::vector<std::string> out;
    for (auto& e : _entries) out.push_back(e.name);
    return out;
}

std::vector<std::pair<std::string, RegistrationKind>> ContainerBuilder::GetRegistrations() const {
    std::vector<std::pair<std::string, RegistrationKind>> out;
    for (auto& e : _entries) out.emplace_back(e.name, e.kind);
    return out;
}

std::unique_ptr<Container> ContainerBuilder::Build() {
    auto c = std::unique_ptr<Container>(new Container());
    // This empties the builder, so it is good for one Build.
    c->_entries = std::move(_entries);
    for (auto& [t, a] : _aliases) {
        if (c->_lookup.count(t)) throw ResolveError("registered twice: " + c->_entries[a.entry].name);
        c->_lookup[t] = a;
    }
    c->BuildAll();
    return c;
}

void Container::BuildAll() {
    // Injection hooks run before the loop below creates the entries.
    for (auto& e : _entries)
        if (e.inject) e.inject(*this);
    for (auto& e : _entries) Instance(e);
    for (size_t i : _creationOrder)
        if (_entries[i].entryPoint && _entries[i].initialize) _entries[i].initialize(_entries[i].raw);
    // A second pass, so every initialize has run before the first start.
    for (size_t i : _creationOrder)
        if (_entries[i].entryPoint && _entries[i].start) _entries[i].start(_entries[i].raw);
}

void* Container::Instance(Entry& e) {
    if (e.raw) return e.raw;
    // Still being created means the request came from its own dependencies, as when A needs B and
    // B needs A.
    if (e.creating) throw ResolveError("circular dependency through " + e.name);
    e.creating = true;
    e.instance = e.create(*this);
    e.creating = false;
    e.raw = e.instance.get();
    ++e.created;
    // Recorded after create returns, so whatever it resolved is already in the list. The index
    // comes from the address, so `e` must be an element of _entries.
    _creationOrder.push_back(static_cast<size_t>(&e - _entries.data()));
    return e.raw;
}

void* Container::ResolveRaw(std::type_index t, const std::string& name) {
    auto it = _lookup.find(t);
    if (it == _lookup.end()) throw ResolveError("nothing registered as " + name);
    // The cast turns the stored raw pointer into one for the requested type.
    return it->second.cast(Instance(_entries[it->second.entry]));
}

int Container::GetCreatedCount(std::type_index impl) const {
    for (auto& e : _entries)
        if (e.impl == impl) return e.created;
    return 0;
}

Container::~Container() {
    // Every dispose runs before any instance is destroyed, so a dispose can still use other
    // objects.
    for (auto it = _creationOrder.rbegin(); it != _creationOrder.rend(); ++it) {
        auto& e = _entries[*it];
        if (e.dispose && e.raw) e.dispose(e.raw);
    }
    for (auto it = _creationOrder.rbegin(); it != _creationOrder.rend(); ++it) _entries[*it].instance.reset();
}

}  // namespace engine::di
