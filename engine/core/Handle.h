#pragma once
// Objects of the world (nodes, components) and references to them that read
// as none once the object is destroyed, instead of dangling.
#include <memory>
#include <type_traits>

namespace engine {

class Object {
public:
    Object() : _life(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::weak_ptr<const char> GetLife() const { return _life; }

protected:
    // Ends every reference at once, before the memory goes.
    void EndLife() { _life.reset(); }

private:
    std::shared_ptr<char> _life;
};

// A reference to a world object. Reads as none once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _ptr(object) {
        if (!object) return;
        if constexpr (std::is_base_of_v<Object, T>) {
            _life = static_cast<const Object*>(object)->GetLife();
        } else if (auto* o = dynamic_cast<const Object*>(object)) {
            _life = o->GetLife();
        } else {
            _ptr = nullptr;
        }
    }
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return _life.expired() ? nullptr : _ptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() {
        _ptr = nullptr;
        _life.reset();
    }

private:
    T* _ptr = nullptr;
    std::weak_ptr<const char> _life;
};

}  // namespace engine
