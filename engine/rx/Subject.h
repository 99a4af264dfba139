#pragma once
// A multicast stream with its publishing side. Its owner keeps the Subject
// private and hands out AsObservable(). Delivery goes to the observers there
// were when it began, in subscription order; one that is disposed during a
// delivery is not called afterwards, one subscribed during it hears the next value.
#include "engine/rx/Observable.h"

#include <vector>

namespace engine::rx {

template <class T>
class Subject : public IObserver<T> {
    struct Slot {
        Observer<T> observer;
        bool active = true;
    };
    struct State {
        std::vector<std::shared_ptr<Slot>> slots;
        bool completed = false;
        int delivering = 0;
        bool dirty = false;

        void Compact() {
            if (delivering > 0 || !dirty) return;
            std::erase_if(slots, [](auto& s) { return !s->active; });
            dirty = false;
        }
    };

public:
    Subject() : _state(std::make_shared<State>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    void OnNext(const T& value) override {
        auto st = _state;
        if (st->completed) return;
        // No copy of the list: while delivering nothing is removed from it, and
        // those added go to its end, past `n`. A completion empties it.
        const size_t n = st->slots.size();
        ++st->delivering;
        for (size_t i = 0; i < n && i < st->slots.size(); ++i) {
            if (!st->slots[i]->active) continue;
            std::shared_ptr<Slot> slot = st->slots[i];  // the observer may complete us and drop the list
            slot->observer.OnNext(value);
        }
        --st->delivering;
        st->Compact();
    }

    void OnCompleted() {
        auto st = _state;
        if (st->completed) return;
        st->completed = true;
        auto snapshot = std::move(st->slots);
        st->slots.clear();
        for (auto& slot : snapshot) {
            if (!slot->active) continue;
            slot->active = false;
            slot->observer.OnCompleted();
        }
    }

    Subscription Subscribe(Observer<T> observer) { return AsObservable().Subscribe(std::move(observer)); }
    Subscription Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted = {}) {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onCompleted)});
    }

    Observable<T> AsObservable() const {
        std::weak_ptr<State> weak = _state;
        return Observable<T>([weak](Observer<T> o) -> Subscription {
            auto st = weak.lock();
            if (!st || st->completed) {
                o.OnCompleted();
                return Subscription();
            }
            auto slot = std::make_shared<Slot>(Slot{std::move(o)});
            st->slots.push_back(slot);
            return Subscription([weak, slot] {
                slot->active = false;
                if (auto s = weak.lock()) {
                    s->dirty = true;
                    s->Compact();
                }
            });
        });
    }

    bool HasObservers() const {
        for (auto& s : _state->slots)
            if (s->active) return true;
        return false;
    }

private:
    std::shared_ptr<State> _state;
};

// A stream whose subscribers share one upstream subscription, made on Connect.
template <class T>
class ConnectableObservable {
public:
    explicit ConnectableObservable(Observable<T> source)
        : _source(std::move(source)), _subject(std::make_shared<Subject<T>>()) {}

    Observable<T> AsObservable() const { return _subject->AsObservable(); }
    Subscription Subscribe(std::function<void(const T&)> onNext) const { return AsObservable().Subscribe(onNext); }

    Subscription Connect() {
        auto subject = _subject;
        return _source.Subscribe([subject](const T& v) { subject->OnNext(v); }, [subject] { subject->OnCompleted(); });
    }

private:
    Observable<T> _source;
    std::shared_ptr<Subject<T>> _subject;
};

template <class T>
ConnectableObservable<T> Publish(Observable<T> source) {
    return ConnectableObservable<T>(std::move(source));
}

}  // namespace engine::rx
