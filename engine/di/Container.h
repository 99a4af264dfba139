#pragma once
// A small composition root: singletons built by constructor injection,
// entry points whose Initialize and Start run at build, and components that
// already exist in the scene, found by type and handed their collaborators.
// Not a service locator for game code: only the composition root resolves.
#include "engine/core/Text.h"
#include "engine/scene/World.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace engine::di {

class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual void Initialize() = 0;
};
class IStartable {
public:
    virtual ~IStartable() = default;
    virtual void Start() = 0;
};
class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

struct ResolveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Container;

enum class RegistrationKind { Singleton, EntryPoint, SceneComponent, Instance };

template <class T>
std::string TypeName() {
    return FullTypeName(typeid(T));
}

class Container {
public:
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    template <class T>
    T& Resolve() {
        return *static_cast<T*>(ResolveRaw(typeid(T), TypeName<T>()));
    }
    bool IsRegistered(std::type_index t) const { return _lookup.count(t) > 0; }
    // How many times each registered class was constructed (tests: singletons are made once).
    int GetCreatedCount(std::type_index impl) const;

    // Internal records of the builder and the container.
    struct Entry {
        std::string name;
        std::type_index impl = typeid(void);
        std::function<std::shared_ptr<void>(Container&)> create;
        void (*initialize)(void*) = nullptr;
        void (*start)(void*) = nullptr;
        void (*dispose)(void*) = nullptr;
        bool entryPoint = false;
        RegistrationKind kind = RegistrationKind::Singleton;
        std::function<void(Container&)> inject;  // scene components
        std::shared_ptr<void> instance;
        void* raw = nullptr;
        bool creating = false;
        int created = 0;
    };
    struct Alias {
        size_t entry;
        void* (*cast)(void*);
    };

private:
    friend class ContainerBuilder;
    Container() = default;
    void* ResolveRaw(std::type_index t, const std::string& name);
    void* Instance(Entry& e);
    void BuildAll();

    std::vector<Entry> _entries;
    std::map<std::type_index, Alias> _lookup;
    std::vector<size_t> _creationOrder;
};

template <class Impl>
class Registration;

class ContainerBuilder {
public:
    explicit ContainerBuilder(World& world) : _world(world) {}

    // A singleton of Impl, constructed with the resolved Deps in order.
    template <class Impl, class... Deps>
    Registration<Impl> Register();
    // A singleton whose Initialize (if IInitializable) and Start (if IStartable) run at build.
    template <class Impl, class... Deps>
    Registration<Impl> RegisterEntryPoint();
    // A component of the loaded scene (also on an inactive node), found by type and
    // given its collaborators by `inject` (its Construct method or injected fields).
    template <class C>
    void RegisterComponentInHierarchy(std::function<void(C&, Container&)> inject = {});
    // An existing object, not owned.
    template <class T>
    void RegisterInstance(T& object);

    // Builds the graph: finds and injects components, creates every singleton, then runs
    // every entry point's Initialize and after that every Start. Throws ResolveError.
    std::unique_ptr<Container> Build();

    // Registered class names in registration order (the composition root's list).
    std::vector<std::string> GetRegistrationNames() const;
    std::vector<std::pair<std::string, RegistrationKind>> GetRegistrations() const;

private:
    template <class Impl>
    friend class Registration;
    size_t AddEntry(Container::Entry e, std::type_index self, void* (*cast)(void*));

    World& _world;
    std::vector<Container::Entry> _entries;
    std::vector<std::pair<std::type_index, Container::Alias>> _aliases;
};

template <class Impl>
class Registration {
public:
    Registration(ContainerBuilder& b, size_t entry) : _builder(b), _entry(entry) {}
    // Also resolvable as I.
    template <class I>
    Registration& As() {
        static_assert(std::is_base_of_v<I, Impl>);
        _builder._aliases.emplace_back(typeid(I), Container::Alias{_entry, [](void* p) -> void* {
                                                                       return static_cast<I*>(static_cast<Impl*>(p));
                                                                   }});
        return *this;
    }

private:
    ContainerBuilder& _builder;
    size_t _entry;
};

template <class Impl, class... Deps>
Registration<Impl> ContainerBuilder::Register() {
    Container::Entry e;
    e.name = TypeName<Impl>();
    e.impl = typeid(Impl);
    e.create = [](Container& c) -> std::shared_ptr<void> {
        return std::make_shared<Impl>(c.template Resolve<Deps>()...);
    };
    if constexpr (std::is_base_of_v<IDisposable, Impl>)
        e.dispose = [](void* p) { static_cast<IDisposable*>(static_cast<Impl*>(p))->Dispose(); };
    size_t idx = AddEntry(std::move(e), typeid(Impl), [](void* p) { return p; });
    return Registration<Impl>(*this, idx);
}

template <class Impl, class... Deps>
Registration<Impl> ContainerBuilder::RegisterEntryPoint() {
    auto r = Register<Impl, Deps...>();
    auto& e = _entries.back();
    e.entryPoint = true;
    e.kind = RegistrationKind::EntryPoint;
    if constexpr (std::is_base_of_v<IInitializable, Impl>)
        e.initialize = [](void* p) { static_cast<IInitializable*>(static_cast<Impl*>(p))->Initialize(); };
    if constexpr (std::is_base_of_v<IStartable, Impl>)
        e.start = [](void* p) { static_cast<IStartable*>(static_cast<Impl*>(p))->Start(); };
    return r;
}

template <class C>
void ContainerBuilder::RegisterComponentInHierarchy(std::function<void(C&, Container&)> inject) {
    Container::Entry e;
    e.name = TypeName<C>();
    e.impl = typeid(C);
    World* world = &_world;
    // Named as content names the component, for the author who left it out.
    std::string name = ShortTypeName(typeid(C));
    e.create = [world, name](Container&) -> std::shared_ptr<void> {
        C* found = world->FindComponent<C>(true);
        if (!found) throw ResolveError("expected a " + name + " component in the scene, found none");
        return std::shared_ptr<void>(found, [](void*) {});
    };
    if (inject) e.inject = [inject](Container& c) { inject(c.template Resolve<C>(), c); };
    e.kind = RegistrationKind::SceneComponent;
    AddEntry(std::move(e), typeid(C), [](void* p) { return p; });
}

template <class T>
void ContainerBuilder::RegisterInstance(T& object) {
    Container::Entry e;
    e.name = TypeName<T>();
    e.impl = typeid(T);
    T* p = &object;
    e.create = [p](Container&) -> std::shared_ptr<void> { return std::shared_ptr<void>(p, [](void*) {}); };
    e.kind = RegistrationKind::Instance;
    AddEntry(std::move(e), typeid(T), [](void* q) { return q; });
}

}  // namespace engine::di
