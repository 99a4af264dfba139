#pragma once
// A value cell that tells its subscribers when it changes. A plain
// subscriber hears the current value first; SkipLatestValueOnSubscribe()
// hears only later ones. Force notify announces an unchanged value again.
#include "engine/rx/Subject.h"

namespace engine::rx {

template <class T>
class ReadOnlyReactiveProperty {
public:
    virtual ~ReadOnlyReactiveProperty() = default;
    const T& Value() const { return _value; }

    // The current value, then every change.
    Observable<T> AsObservable() const {
        auto changes = _changes.AsObservable();
        const T* value = &_value;
        std::weak_ptr<const char> life = _life;
        return Observable<T>([changes, value, life](Observer<T> o) {
            if (life.expired()) {
                o.OnCompleted();
                return Subscription();
            }
            T current = *value;
            // A completed property completes its newcomers and tells them no value.
            auto completed = std::make_shared<bool>(false);
            auto s = changes.Subscribe([o](const T& v) { o.OnNext(v); },
                                       [o, completed] {
                                           *completed = true;
                                           o.OnCompleted();
                                       });
            if (!*completed) o.OnNext(current);
            return s;
        });
    }
    Observable<T> SkipLatestValueOnSubscribe() const { return _changes.AsObservable(); }

    Subscription Subscribe(std::function<void(const T&)> onNext) const { return AsObservable().Subscribe(onNext); }

protected:
    explicit ReadOnlyReactiveProperty(T initial) : _value(std::move(initial)) {}
    T _value;
    Subject<T> _changes;
    std::shared_ptr<const char> _life = std::make_shared<const char>(0);
};

template <class T>
class ReactiveProperty : public ReadOnlyReactiveProperty<T> {
public:
    ReactiveProperty() : ReadOnlyReactiveProperty<T>(T{}) {}
    explicit ReactiveProperty(T initial) : ReadOnlyReactiveProperty<T>(std::move(initial)) {}

    void SetValue(const T& v) {
        if (this->_value == v) return;
        this->_value = v;
        this->_changes.OnNext(this->_value);
    }
    void SetValueAndForceNotify(const T& v) {
        this->_value = v;
        this->_changes.OnNext(this->_value);
    }
    void Complete() { this->_changes.OnCompleted(); }
};

}  // namespace engine::rx
